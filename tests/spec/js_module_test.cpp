// The module scanner: the lexer's tokens and errors, the top-level import and
// export statements, their errors, the module-name check, the nesting bound
// of destructuring patterns, and whether a Test's script uses modules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wm/spec/js_module.hpp"
#include "wm/spec/test_records.hpp"

namespace wm::spec {
namespace {

using Kind = ScriptTokenKind;
using TestRecord = spec::Test;

// "kind:message|specifier:line" per error, or "ok".
std::string errors_of(std::string_view script, bool allow_exports = false) {
    auto scan = scan_module_statements(script, std::nullopt, allow_exports);
    if (scan) return "ok";
    std::string out;
    for (const ScanError& e : scan.errors()) {
        if (!out.empty()) out += "\n";
        switch (e.kind) {
            case ScanError::Kind::Syntax: out += "syntax:" + e.message; break;
            case ScanError::Kind::InvalidModuleName: out += "module:" + e.specifier; break;
            case ScanError::Kind::ExportNotAllowed: out += "export"; break;
        }
        out += ":" + std::to_string(e.line);
    }
    return out;
}

ModuleScan scan_ok(std::string_view script, bool allow_exports = false) {
    auto scan = scan_module_statements(script, std::nullopt, allow_exports);
    if (!scan) {
        ADD_FAILURE() << errors_of(script, allow_exports) << "\nscript: " << script;
        return {};
    }
    return *scan;
}

// The specifiers of the imports, in order.
std::vector<std::string> specifiers(std::string_view script) {
    std::vector<std::string> out;
    for (const ImportStatement& s : scan_ok(script).imports) out.push_back(s.specifier);
    return out;
}

TEST(ModuleScanner, ImportStatement) {
    const std::string script = "// steps\nimport x, { a as b, c } from 'shared-steps'; run();";
    ModuleScan scan = scan_ok(script);
    ASSERT_EQ(scan.imports.size(), 1u);
    const ImportStatement& s = scan.imports[0];
    EXPECT_EQ(s.specifier, "shared-steps");
    EXPECT_EQ(s.bindings, (std::vector<ImportBinding>{{ImportBinding::Kind::Default, "", "x"},
                                                      {ImportBinding::Kind::Named, "a", "b"},
                                                      {ImportBinding::Kind::Named, "c", "c"}}));
    EXPECT_EQ(s.start, script.find("import"));
    EXPECT_EQ(s.end, script.find(';') + 1);
    EXPECT_EQ(s.line, 2u);
    EXPECT_EQ(scan.modules, std::vector<std::string>{"shared-steps"});
    EXPECT_TRUE(scan.exports.empty());

    // Without a ";" the statement ends with the string.
    const std::string bare = "import * as ns from \"lib\"\nimport 'side'\nimport {} from 'lib'";
    scan = scan_ok(bare);
    ASSERT_EQ(scan.imports.size(), 3u);
    EXPECT_EQ(scan.imports[0].bindings, (std::vector<ImportBinding>{{ImportBinding::Kind::Namespace, "", "ns"}}));
    EXPECT_EQ(scan.imports[0].end, bare.find('\n'));
    EXPECT_TRUE(scan.imports[1].bindings.empty());
    EXPECT_EQ(scan.imports[1].line, 2u);
    EXPECT_TRUE(scan.imports[2].bindings.empty());
    // Two imports of one module: two statements, one module.
    EXPECT_EQ(scan.modules, (std::vector<std::string>{"lib", "side"}));

    // Any word is a default binding; a trailing comma is fine.
    scan = scan_ok("import from from 'm'; import d, * as n from 'n'; import { a, default as b, } from 'o'");
    ASSERT_EQ(scan.imports.size(), 3u);
    EXPECT_EQ(scan.imports[0].bindings[0].local, "from");
    EXPECT_EQ(scan.imports[1].bindings.size(), 2u);
    EXPECT_EQ(scan.imports[2].bindings[1], (ImportBinding{ImportBinding::Kind::Named, "default", "b"}));
}

TEST(ModuleScanner, TextThatIsNoStatement) {
    const char* scripts[] = {
        "const s = 'import x from y'",
        "// import x from 'm'\nrun()",
        "/* import x from 'm' */",
        "const t = `import x from 'm'`",
        "const t = `${a}import x from 'm'${b}`",
        "const r = /import x from 'm'/g",
        "x = a / b; y = /import x/g;",
        "await import('x')",
        "console.log(import.meta.url)",
        "function f() { import x from 'm' }",
        "f(import x from 'm')",
        "[import x from 'm']",
        "obj.import x from 'm'",
        "a?.import x from 'm'",
        "const o = { import: 1, export: 2 }",
        "o = {a, import: 1}",
        "if (x) { export const a = 1 }",
        "`${ {a: 1} }`",
        "const re = /[/]import/; const d = x / 2 / 3",
        "return /import/",
        "x = `${a, import: 1}`",  // a property key at depth 0
    };
    for (const char* script : scripts) {
        EXPECT_EQ(errors_of(script), "ok") << script;
        EXPECT_TRUE(scan_ok(script).imports.empty()) << script;
    }
    // After the parenthesis and the bracket close, statements count again.
    EXPECT_EQ(specifiers("f(a, [b]);\nimport x from 'm'"), std::vector<std::string>{"m"});
    // An unbalanced ")" or "]" does not go below zero.
    EXPECT_EQ(specifiers(")]) import x from 'm'"), std::vector<std::string>{"m"});
}

TEST(ModuleScanner, LexerTokens) {
    // Offsets are bytes; "}" carries the depth inside it; escapes are decoded.
    auto tokens = lex_module_script("é {a} 'x\\ty\\u0041' ...p?.q ?.5 .5 `t${ {b} }u`");
    ASSERT_TRUE(tokens);
    struct Want {
        Kind kind;
        std::string text;
        std::size_t start;
        std::uint32_t depth;
    };
    const std::vector<Want> want = {
        {Kind::Word, "é", 0, 0},      {Kind::Punct, "{", 3, 0},       {Kind::Word, "a", 4, 1},
        {Kind::Punct, "}", 5, 1},     {Kind::Str, "x\tyu0041", 7, 0}, {Kind::Punct, "...", 20, 0},
        {Kind::Word, "p", 23, 0},     {Kind::Punct, "?.", 24, 0},     {Kind::Word, "q", 26, 0},
        {Kind::Punct, "?", 28, 0},    {Kind::Other, "", 29, 0},       {Kind::Other, "", 32, 0},
        {Kind::Other, "", 35, 0},     {Kind::Punct, "{", 40, 0},      {Kind::Word, "b", 41, 1},
        {Kind::Punct, "}", 42, 1},    {Kind::Other, "", 44, 0},
    };
    ASSERT_EQ(tokens->size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const ScriptToken& t = (*tokens)[i];
        EXPECT_EQ(t.kind, want[i].kind) << i;
        EXPECT_EQ(t.text, want[i].text) << i;
        EXPECT_EQ(t.start, want[i].start) << i;
        EXPECT_EQ(t.depth, want[i].depth) << i;
    }
    EXPECT_EQ((*tokens)[4].end, 19u);   // just past the closing quote
    EXPECT_EQ((*tokens)[12].end, 39u);  // `t${ ends past the "{"
    EXPECT_EQ(tokens->back().end, 47u);

    // Lines: a string's continuation and a template's line feeds count; a
    // template's escaped line feed does not.
    tokens = lex_module_script("'a\\\nb' x\n`\n\\\n` y /* \n */ z");
    ASSERT_TRUE(tokens);
    std::vector<std::uint32_t> lines;
    for (const ScriptToken& t : *tokens) lines.push_back(t.line);
    EXPECT_EQ(lines, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ((*tokens)[0].text, "ab");

    // Invalid UTF-8 reads as U+FFFD, never past the end.
    tokens = lex_module_script("a\xFF\xC3");
    ASSERT_TRUE(tokens);
    ASSERT_EQ(tokens->size(), 3u);
    EXPECT_EQ((*tokens)[1].text, "\xEF\xBF\xBD");
    EXPECT_EQ((*tokens)[2].end, 3u);
}

TEST(ModuleScanner, LexicalErrors) {
    const std::pair<std::string, std::string> cases[] = {
        {"\n\nx = 'ab\\\ncd\nef'", "syntax:unterminated string:4"},
        {"\n\nx = 'abc", "syntax:unterminated string:3"},
        {"x = 'abc\\", "syntax:unterminated string:1"},
        {"\n/* open\n\n\n\n\n\n", "syntax:unterminated block comment:8"},
        {"/*/ x", "syntax:unterminated block comment:1"},
        {"a\n`x\n${b}\n", "syntax:unterminated template literal:3"},
        {"`\\", "syntax:unterminated template literal:1"},
        {"\nx = /abc\n/", "syntax:unterminated regular expression:2"},
        {"x = /a[/\n]/", "syntax:unterminated regular expression:1"},
        {"x = /a\\", "syntax:unterminated regular expression:1"},
        // The first lexical error ends the scan: statement errors before it are not kept.
        {"import 'Bad'\n'open", "syntax:unterminated string:2"},
    };
    for (const auto& [script, want] : cases) EXPECT_EQ(errors_of(script), want) << script;
    // Valid: an escaped line feed in a regular expression, a class holding "/",
    // an open substitution at the end of the text.
    for (const char* script : {"x = /a\\\nb/", "x = /[/]/g", "`${"}) EXPECT_EQ(errors_of(script), "ok") << script;
}

TEST(ModuleScanner, StatementErrors) {
    const std::pair<std::string, std::string> cases[] = {
        {"import", "syntax:expected import bindings ({ ... }, * as ns, or default identifier):1"},
        {"import a, b from 'm'", "syntax:expected import bindings ({ ... }, * as ns, or default identifier):1"},
        {"import 1 from 'm'", "syntax:expected import bindings ({ ... }, * as ns, or default identifier):1"},
        {"import x 'm'", "syntax:expected 'from' in import statement:1"},
        {"import x from m", "syntax:expected module name string after 'from':1"},
        {"import { a b } from 'm'", "syntax:expected ',' or '}' in import { ... }:1"},
        {"import { a", "syntax:expected ',' or '}' in import { ... }:1"},
        {"import { 'a' as b } from 'm'", "syntax:expected exported name in import { ... }:1"},
        {"import { a as } from 'm'", "syntax:expected local identifier after 'as':1"},
        {"import * from 'm'", "syntax:expected 'as' after '*' in import statement:1"},
        {"import * as 'n' from 'm'", "syntax:expected identifier after '* as':1"},
        // Every error is collected; each on its keyword's line; after an error
        // the walk goes on right after the keyword.
        {"import x\nimport 'Bad_Name'\nimport y from 'ok'\nexport default 1",
         "syntax:expected 'from' in import statement:1\nmodule:Bad_Name:2\nexport:4"},
    };
    for (const auto& [script, want] : cases) EXPECT_EQ(errors_of(script), want) << script;
}

TEST(ModuleScanner, ModuleNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"import './steps.js'", "module:./steps.js:1"},
        {"import x from 'Steps'", "module:Steps:1"},
        {"import x from 'a_b'", "module:a_b:1"},
        {"import x from ''", "module::1"},
        {"import x from '-a'", "module:-a:1"},
        {"export { a } from '../lib'", "module:../lib:1"},
        {"export * from 'lib/x'", "module:lib/x:1"},
    };
    for (const auto& [script, want] : cases) EXPECT_EQ(errors_of(script, true), want) << script;
    EXPECT_EQ(scan_ok("import x from 'a.b-c.9'").modules, std::vector<std::string>{"a.b-c.9"});

    // The origin rides on the errors that name a line's text.
    auto scan = scan_module_statements("import 'A'\nexport x", ScriptOrigin{"tests/t.toml", "spec.script"}, false);
    ASSERT_FALSE(scan);
    ASSERT_EQ(scan.errors().size(), 2u);
    EXPECT_EQ(scan.errors()[0].origin, (ScriptOrigin{"tests/t.toml", "spec.script"}));
    EXPECT_EQ(scan.errors()[1].kind, ScanError::Kind::ExportNotAllowed);
    EXPECT_FALSE(scan.errors()[1].origin);
}

TEST(ModuleScanner, Exports) {
    const std::string script =
        "export const { a, b: [c, ...d], 'e': e2, [k[0]]: f, ...g } = o, h = 1;\n"
        "export default function main() {}\n"
        "export { x as y } from 'lib'\n"
        "export * as ns from 'lib';\n"
        "export * from 'more';\n"
        "export { p, q as default, };\n"
        "export class K {}\n"
        "export default (1 + 2)\n"
        "export let [, m = [1, 2], n] = arr\n";
    ModuleScan scan = scan_ok(script, true);
    ASSERT_EQ(scan.exports.size(), 9u);
    const auto& e = scan.exports;
    EXPECT_EQ(e[0].kind, ExportKind::Declaration);
    EXPECT_EQ(e[0].names, (std::vector<std::string>{"a", "c", "d", "e2", "f", "g", "h"}));
    EXPECT_EQ(e[0].start, 0u);
    EXPECT_EQ(e[0].end, 6u);  // the end of "export"
    EXPECT_EQ(e[1].kind, ExportKind::DefaultNamed);
    EXPECT_EQ(e[1].name, "main");
    EXPECT_EQ(e[1].end, script.find("default") + 7);
    EXPECT_EQ(e[1].line, 2u);
    EXPECT_EQ(e[2].kind, ExportKind::ReExport);
    EXPECT_EQ(e[2].specifier, "lib");
    EXPECT_EQ(e[2].bindings, (std::vector<ExportBinding>{{"x", "y"}}));
    EXPECT_EQ(e[2].end, script.find("'lib'") + 5);
    EXPECT_EQ(e[3].kind, ExportKind::ReExportNamespace);
    EXPECT_EQ(e[3].name, "ns");
    EXPECT_EQ(e[3].end, script.find("'lib';") + 6);
    EXPECT_EQ(e[4].kind, ExportKind::ReExportAll);
    EXPECT_EQ(e[5].kind, ExportKind::Local);
    EXPECT_EQ(e[5].bindings, (std::vector<ExportBinding>{{"p", "p"}, {"q", "default"}}));
    EXPECT_EQ(e[6].kind, ExportKind::Declaration);
    EXPECT_EQ(e[6].names, std::vector<std::string>{"K"});
    EXPECT_EQ(e[7].kind, ExportKind::Default);
    EXPECT_EQ(e[8].names, (std::vector<std::string>{"m", "n"}));
    EXPECT_EQ(scan.modules, (std::vector<std::string>{"lib", "more"}));

    // A line break ends an initializer unless the next line carries it on.
    scan = scan_ok("export let a = 1\nlet b = 2, c = 3", true);
    ASSERT_EQ(scan.exports.size(), 1u);
    EXPECT_EQ(scan.exports[0].names, std::vector<std::string>{"a"});
    scan = scan_ok("export let a = f\n(1), b = 2\nexport const c = x\n.y, d = 1\nexport var e = -\n1, g", true);
    ASSERT_EQ(scan.exports.size(), 3u);
    EXPECT_EQ(scan.exports[0].names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(scan.exports[1].names, (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(scan.exports[2].names, (std::vector<std::string>{"e", "g"}));
    // An import right after an export declaration's last line is read.
    scan = scan_ok("export const a = 1\nimport x from 'm'", true);
    EXPECT_EQ(scan.imports.size(), 1u);
}

TEST(ModuleScanner, ExportErrors) {
    const std::pair<std::string, std::string> cases[] = {
        {"export async function f() {}", "syntax:unsupported export syntax:1"},
        {"export", "syntax:unsupported export syntax:1"},
        {"export 'x'", "syntax:unsupported export syntax:1"},
        {"export = 1", "syntax:unsupported export syntax:1"},
        {"export function* g() {}", "syntax:expected identifier in exported declaration:1"},
        {"export class {}", "syntax:expected identifier in exported declaration:1"},
        {"export const {} = o", "syntax:expected binding name in export declaration:1"},
        {"export const = 1", "syntax:expected identifier or destructuring pattern:1"},
        {"export const [a b] = o", "syntax:expected ',' or ']' in destructuring pattern:1"},
        {"export const [a", "syntax:expected ',' or ']' in destructuring pattern:1"},
        {"export const [a,", "syntax:unterminated destructuring array pattern:1"},
        {"export const {a b} = o", "syntax:expected ',' or '}' in destructuring pattern:1"},
        {"export const {a", "syntax:expected ',' or '}' in destructuring pattern:1"},
        {"export const {", "syntax:unterminated destructuring object pattern:1"},
        {"export const {'a' b} = o", "syntax:expected ':' after string property in destructuring:1"},
        {"export const {[a] b} = o", "syntax:expected ':' after computed property in destructuring:1"},
        {"export const {1: a} = o", "syntax:expected property name in destructuring pattern:1"},
        {"export { a b }", "syntax:expected ',' or '}' in export { ... }:1"},
        {"export { a as }", "syntax:expected identifier after 'as' in export { ... }:1"},
        {"export { 'a' }", "syntax:expected identifier in export { ... }:1"},
        {"export { a } from b", "syntax:expected module name string after 'from':1"},
        {"export * as from 'm'", "syntax:expected 'from' in export * statement:1"},
        {"export * as 'n' from 'm'", "syntax:expected identifier after 'export * as':1"},
        {"export * 'm'", "syntax:expected 'from' in export * statement:1"},
        {"export * from m", "syntax:expected module name string after 'from':1"},
    };
    for (const auto& [script, want] : cases) EXPECT_EQ(errors_of(script, true), want) << script;
    // Without exports allowed, each export is one error of its own.
    EXPECT_EQ(errors_of("export const a = 1\n\nexport { b }"), "export:1\nexport:3");
}

TEST(ModuleScanner, PatternNestingIsBounded) {
    auto nested = [](std::size_t levels) {
        return "export const " + std::string(levels, '[') + "a" + std::string(levels, ']') + " = o";
    };
    EXPECT_EQ(scan_ok(nested(256), true).exports.at(0).names, std::vector<std::string>{"a"});
    EXPECT_EQ(errors_of(nested(257), true), "syntax:destructuring pattern nests deeper than 256 levels:1");
    EXPECT_EQ(errors_of("\nexport const " + std::string(200'000, '['), true),
              "syntax:destructuring pattern nests deeper than 256 levels:2");
    std::string objects;
    for (int i = 0; i < 200'000; ++i) objects += "{a:";
    EXPECT_EQ(errors_of("export const " + objects, true),
              "syntax:destructuring pattern nests deeper than 256 levels:1");
    // Deep brackets, braces and templates elsewhere are walked without recursion.
    std::string templates;
    for (int i = 0; i < 200'000; ++i) templates += "`${";
    EXPECT_EQ(errors_of("x = " + std::string(200'000, '[') + std::string(200'000, '{') + templates), "ok");
    EXPECT_EQ(errors_of("export const a = " + std::string(200'000, '('), true), "ok");
    EXPECT_EQ(errors_of("export const {" + std::string(200'000, '[') + "]: b} = o", true),
              "syntax:expected ':' after computed property in destructuring:1");
}

TEST(ModuleScanner, ScriptUsesModules) {
    const std::pair<std::string, bool> cases[] = {
        {"import x from 'shared-steps'\nrun(x)", true},
        {"import './steps.js'", true},         // the scan fails
        {"export const a = 1", true},          // exports are not allowed
        {"const s = 'unterminated", true},     // a lexical error
        {"await import('x')", false},
        {"console.log(import.meta.url)", false},
        {"await page.goto('https://shop.example')", false},
        {"", false},
    };
    for (const auto& [script, want] : cases) {
        TestRecord test;
        test.script = script;
        EXPECT_EQ(script_uses_modules(test), want) << script;
    }
    // Imports named in the record answer without a scan.
    TestRecord test;
    test.script = "await import('x')";
    test.imports = {"login"};
    EXPECT_TRUE(script_uses_modules(test));
}

}  // namespace
}  // namespace wm::spec
