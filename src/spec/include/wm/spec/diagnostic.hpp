#pragma once
// Constructors of the findings that local validation makes about one spec
// file: an error at level "syntax" with the rule id, the message and the file
// path; the caller sets the spec path right after.

#include <string>
#include <string_view>
#include <vector>

#include "wm/core/diagnostic.hpp"

namespace wm::spec {

using wm::Diagnostic;

// An error at `level` with the rule id and the message; every optional field empty.
Diagnostic new_diagnostic(Level level, std::string_view code, std::string message);

// Copies a fixed message.
Diagnostic new_file_diagnostic(std::string_view code, std::string_view message, std::string_view file);
// Takes over a message formatted for this one finding.
Diagnostic new_file_diagnostic_owned(std::string_view code, std::string&& message, std::string_view file);

// The finding with its spec path (or file) replaced.
Diagnostic with_path(Diagnostic diagnostic, std::string_view path);
Diagnostic with_file(Diagnostic diagnostic, std::string_view file);

// How a rule records a finding: the rule id, the message and the spec file
// path, plus the spec path when `path` is not empty, appended to `findings`.
// Messages are built by concatenation (some hold literal braces).
void add_finding(std::vector<Diagnostic>& findings, std::string_view file, std::string_view code,
                 std::string message, std::string_view path = {});

}  // namespace wm::spec
