#include "wm/spec/diagnostic.hpp"

#include <utility>

namespace wm::spec {

Diagnostic new_diagnostic(Level level, std::string_view code, std::string message) {
    Diagnostic d;
    d.level = level;
    d.severity = wm::Severity::Error;
    d.code = std::string(code);
    d.message = std::move(message);
    return d;
}

Diagnostic new_file_diagnostic(std::string_view code, std::string_view message, std::string_view file) {
    return new_file_diagnostic_owned(code, std::string(message), file);
}

Diagnostic new_file_diagnostic_owned(std::string_view code, std::string&& message, std::string_view file) {
    return with_file(new_diagnostic(wm::Level::L0, code, std::move(message)), file);  // file present even when empty
}

Diagnostic with_path(Diagnostic diagnostic, std::string_view path) {
    diagnostic.path = std::string(path);
    return diagnostic;
}

Diagnostic with_file(Diagnostic diagnostic, std::string_view file) {
    diagnostic.file = std::string(file);
    return diagnostic;
}

void add_finding(std::vector<Diagnostic>& findings, std::string_view file, std::string_view code,
                 std::string message, std::string_view path) {
    Diagnostic d = new_file_diagnostic_owned(code, std::move(message), file);
    if (!path.empty()) d.path = std::string(path);
    findings.push_back(std::move(d));
}

}  // namespace wm::spec
