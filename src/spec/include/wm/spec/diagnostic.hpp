#pragma once
// Constructors of the findings that local validation makes about one spec
// file: an error at level "syntax" with the rule id, the message and the file
// path; the caller sets the spec path right after.

#include <string>
#include <string_view>

#include "wm/core/diagnostic.hpp"

namespace wm::spec {

using wm::Diagnostic;

// Copies a fixed message.
Diagnostic new_file_diagnostic(std::string_view code, std::string_view message, std::string_view file);
// Takes over a message formatted for this one finding.
Diagnostic new_file_diagnostic_owned(std::string_view code, std::string&& message, std::string_view file);

}  // namespace wm::spec
