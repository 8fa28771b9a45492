#pragma once
// One finding about a spec file or an agent configuration, as the server
// returns it (problem bodies, validation and preview answers) and as the local
// validator builds it; its JSON readers and its one-line text form.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/core/result.hpp"

namespace wm {

enum class Level { L0, L1, L2, L3 };        // "syntax", "spec", "schema", "sandbox"
enum class Severity { Error, Warning, Info };  // "error", "warning", "info"

std::string_view level_name(Level level);
std::string_view severity_name(Severity severity);
// The level's JSON name as a JSON string.
Json level_to_json_value(Level level);

struct Diagnostic {
    Level level = Level::L0;
    Severity severity = Severity::Error;
    std::string code;
    std::string message;
    std::optional<std::string> file;
    std::optional<std::string> path;
    std::optional<std::uint32_t> line;
    std::optional<std::string> host;
    std::optional<std::string> agent_kind;
    std::optional<std::string> agent_version;
    std::optional<std::string> artifact_hash;
    std::optional<std::string> secret;

    bool operator==(const Diagnostic&) const = default;

    // The JSON object form: the four required fields and the present optional ones.
    Json to_json_value() const;
};

// Reads the object form (by key; unknown keys skipped) or the array form (by
// position, 4 to 12 elements). Errors are the JSON reader's messages
// ("missing field `severity`", "invalid type: ..., expected ...").
Result<Diagnostic> read_diagnostic(const Json& value);
// The same from JSON text, where a key given twice fails with "duplicate field `{}`".
Result<Diagnostic> read_diagnostic_text(std::string_view text);

// Strict: the first element that does not read fails the list. A value that
// is not an array fails too.
Result<std::vector<Diagnostic>> read_diagnostic_list(const Json& value);
// Lenient: nothing when the value does not read.
std::optional<Diagnostic> diagnostic_from_value(const Json& value);
// Lenient: the elements of an array that read, in order; empty for anything else.
std::vector<Diagnostic> diagnostics_from_json(const Json& value);

// "error [spec] a.toml:3 spec.x: message (code)"; see the implementation for the location.
std::string format_diagnostic(const Diagnostic& diagnostic);

}  // namespace wm
