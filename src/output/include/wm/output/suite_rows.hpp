#pragma once
// Texts of a Suite document's own records, for `suite show`.

#include <map>
#include <string>
#include <vector>

#include "wm/core/json_fwd.hpp"

namespace wm::spec {
struct SuiteNotify;
}

namespace wm::output {

// "{kind}:{url}" per notify entry (kind webhook, github or gitlab), in order.
std::vector<std::string> format_suite_notify_entries(const std::vector<spec::SuiteNotify>& entries);
// "{key}=[{values joined by ","}]" per matrix key, in key order: a text as it
// is, a boolean "true"/"false", a number as written, anything else compact JSON.
std::vector<std::string> format_suite_matrix_entries(const std::map<std::string, std::vector<Json>>& matrix);

}  // namespace wm::output
