#pragma once
// The ES-module statements of a test script, found without running or fully
// parsing it: a lexer that turns the script into coarse tokens (skipping
// comments, strings, template literals and regular-expression literals) and a
// recogniser that reads every top-level `import` and `export` statement.
// Module names must be TestModule names (a-z, 0-9, "." and "-").
//
// `test try` asks script_uses_modules whether to send the TestModule files
// of the working copy along with a script.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/result.hpp"

namespace wm::spec {

struct Test;

enum class ScriptTokenKind {
    Word,   // identifier or keyword
    Str,    // string literal
    Punct,  // punctuator: one character, "..." or "?."
    Other,  // number, regular-expression literal, or one piece of a template literal
};

struct ScriptToken {
    ScriptTokenKind kind = ScriptTokenKind::Other;
    // Word: the source text; Str: the value after escapes; Punct: itself;
    // Other: empty.
    std::string text;
    std::size_t start = 0;  // byte offsets into the script, `end` exclusive
    std::size_t end = 0;
    std::uint32_t depth = 0;  // curly-brace depth (a "}" carries the depth inside it)
    std::uint32_t line = 1;

    bool operator==(const ScriptToken&) const = default;
};

// Where a scanned script came from, carried unchanged by the errors that
// name a line; nothing in the program sets it yet.
struct ScriptOrigin {
    std::string file;
    std::string field;
    bool operator==(const ScriptOrigin&) const = default;
};

struct ImportBinding {
    enum class Kind {
        Default,    // import x from 'm'
        Namespace,  // import * as ns from 'm'
        Named,      // import { a as b } from 'm'
    };
    Kind kind = Kind::Default;
    std::string imported;  // Named only
    std::string local;
    bool operator==(const ImportBinding&) const = default;
};

struct ImportStatement {
    std::string specifier;
    std::vector<ImportBinding> bindings;  // empty for import 'm' and import {} from 'm'
    std::size_t start = 0;                // the "import" keyword
    std::size_t end = 0;                  // past the ";", else past the specifier
    std::uint32_t line = 1;
    bool operator==(const ImportStatement&) const = default;
};

struct ExportBinding {
    std::string local;
    std::string exported;  // the name after "as", else `local`
    bool operator==(const ExportBinding&) const = default;
};

enum class ExportKind {
    Declaration,        // export const/let/var, function name, class Name: `names`
    DefaultNamed,       // export default function name, class Name: `name`
    Default,            // any other export default
    Local,              // export { a, b as c }: `bindings`
    ReExport,           // export { a as b } from 'm': `specifier`, `bindings`
    ReExportNamespace,  // export * as ns from 'm': `specifier`, `name`
    ReExportAll,        // export * from 'm': `specifier`
};

struct ExportStatement {
    ExportKind kind = ExportKind::Default;
    std::vector<std::string> names;
    std::string name;
    std::vector<ExportBinding> bindings;
    std::string specifier;
    std::size_t start = 0;  // the "export" keyword
    // Declaration: end of "export"; DefaultNamed, Default: end of "default";
    // the others: past the ";", else past the "}" or the specifier.
    std::size_t end = 0;
    std::uint32_t line = 1;
    bool operator==(const ExportStatement&) const = default;
};

struct ModuleScan {
    std::vector<ImportStatement> imports;
    std::vector<ExportStatement> exports;  // empty unless exports are allowed
    // Every distinct valid module name, in order of first appearance.
    std::vector<std::string> modules;
    bool operator==(const ModuleScan&) const = default;
};

struct ScanError {
    enum class Kind {
        Syntax,             // `message`
        InvalidModuleName,  // `specifier`
        ExportNotAllowed,
    };
    Kind kind = Kind::Syntax;
    std::string message;
    std::string specifier;
    std::optional<ScriptOrigin> origin;  // Syntax and InvalidModuleName
    std::uint32_t line = 1;
    bool operator==(const ScanError&) const = default;
};

using ScanErrors = std::vector<ScanError>;

// A scan's result, or its errors in order of discovery (never an empty list).
template <class T>
class [[nodiscard]] ScanResult : public ValueOr<T, ScanErrors> {
public:
    using ValueOr<T, ScanErrors>::ValueOr;

    const ScanErrors& errors() const& { return this->error_value(); }
};

// Destructuring patterns of an exported declaration nest at most this deep.
inline constexpr std::size_t kMaxPatternNesting = 256;

// The tokens of a script (read as UTF-8, invalid bytes as U+FFFD), or its
// first lexical error: "unterminated string", "unterminated template
// literal", "unterminated regular expression" or "unterminated block comment".
ScanResult<std::vector<ScriptToken>> lex_module_script(std::string_view text,
                                                       const std::optional<ScriptOrigin>& origin = std::nullopt);

// The top-level import (and, when `allow_exports`, export) statements of a
// script. A lexical error is the one error; statement errors are all
// collected, each on the line of its keyword. Without `allow_exports` every
// export statement is an ExportNotAllowed error.
ScanResult<ModuleScan> scan_module_statements(std::string_view text, const std::optional<ScriptOrigin>& origin,
                                              bool allow_exports);

// Whether a trial run treats the Test's script as an ES module: it names
// modules in `imports`, or its script imports one, or the script cannot be
// scanned (then the modules go along, to be safe).
bool script_uses_modules(const Test& test);

}  // namespace wm::spec
