#include "wm/spec/diagnostic.hpp"

#include <utility>

namespace wm::spec {

Diagnostic new_file_diagnostic(std::string_view code, std::string_view message, std::string_view file) {
    return new_file_diagnostic_owned(code, std::string(message), file);
}

Diagnostic new_file_diagnostic_owned(std::string_view code, std::string&& message, std::string_view file) {
    Diagnostic d;
    d.level = wm::Level::L0;
    d.severity = wm::Severity::Error;
    d.code = std::string(code);
    d.message = std::move(message);
    d.file = std::string(file);  // present even when empty
    return d;
}

}  // namespace wm::spec
