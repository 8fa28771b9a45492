#pragma once
// Texts of a Suite document's own records, for `suite show`.

#include <string>
#include <vector>

namespace wm::spec {
struct SuiteNotify;
}

namespace wm::output {

// "{kind}:{url}" per notify entry (kind webhook, github or gitlab), in order.
std::vector<std::string> format_suite_notify_entries(const std::vector<spec::SuiteNotify>& entries);

}  // namespace wm::output
