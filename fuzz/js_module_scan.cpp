// Test scripts: any bytes get a scan or a list of errors, never a crash, with
// and without exports. Tokens lie in order inside the text; a scan's
// statements lie inside the text and its modules are valid names, each once;
// a failed scan names at least one error, each on a line of the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "wm/core/names.hpp"
#include "wm/spec/js_module.hpp"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void check_scan(std::string_view text, bool allow_exports, std::uint32_t lines) {
    auto scan = wm::spec::scan_module_statements(text, std::nullopt, allow_exports);
    if (!scan) {
        if (scan.errors().empty()) broken("a failed scan without errors");
        for (const auto& error : scan.errors()) {
            if (error.line < 1 || error.line > lines) broken("an error outside the text's lines");
        }
        return;
    }
    if (!allow_exports && !scan->exports.empty()) broken("an export read while exports are not allowed");
    for (const auto& statement : scan->imports) {
        if (statement.start >= statement.end || statement.end > text.size()) broken("an import outside the text");
    }
    for (const auto& statement : scan->exports) {
        if (statement.start >= statement.end || statement.end > text.size()) broken("an export outside the text");
    }
    std::set<std::string_view> seen;
    for (const auto& module : scan->modules) {
        if (!wm::is_valid_object_name(wm::SpecKind::TestModule, module)) broken("an invalid module name kept");
        if (!seen.insert(module).second) broken("a module listed twice");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::uint32_t lines = 1;
    for (char c : text) lines += c == '\n';

    auto tokens = wm::spec::lex_module_script(text);
    if (tokens) {
        std::size_t previous_end = 0;
        for (const auto& token : *tokens) {
            if (token.start < previous_end || token.start >= token.end || token.end > text.size()) {
                broken("a token out of order or outside the text");
            }
            if (token.line < 1 || token.line > lines) broken("a token outside the text's lines");
            previous_end = token.end;
        }
    }
    check_scan(text, false, lines);
    check_scan(text, true, lines);
    return 0;
}
