#include <gtest/gtest.h>

#include "wm/runner/script_check.hpp"
#include "wm/runner/selector_checks.hpp"

namespace wm::runner {
namespace {

using Messages = std::vector<std::string>;

constexpr TestKind Browser = TestKind::BrowserTest;
constexpr TestKind Desktop = TestKind::DesktopTest;
constexpr TestKind Unspecified = TestKind::UnspecifiedTest;

const ScriptContext kContext{{"user"}, {"a.png"}};

struct CheckCase {
    const char* name;
    std::string script;
    TestKind kind;
    bool with_context;
    Messages messages;
};

// Test names stay readable in CTest.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

Messages messages_of(const CheckCase& c) {
    std::optional<ScriptContext> context;
    if (c.with_context) context = kContext;
    Messages out;
    for (const auto& f : check_test_script(c.script, context, c.kind)) {
        EXPECT_EQ(f.rule, "test.script") << f.message;
        out.push_back(f.message);
    }
    return out;
}

class ScriptCheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ScriptCheckTable, Messages) { EXPECT_EQ(messages_of(GetParam()), GetParam().messages); }

const std::string kNotDefined =
    " is not defined: test scripts use the test API, app.* (app.click({ role: \"button\", name: \"\u2026\" }); see "
    "/catalog/test/api.d.ts)";
const std::string kLiteral =
    "line 1: app.assert with a literal condition never fails; assert on a value, e.g. app.assert(app.find({ text: "
    "\"monatlich\" }), \"price missing\")";
const std::string kCss =
    "CSS selector string is for browser tests; desktop tests select by { role, name }, { text }, { automationId } or "
    "{ ocr }";

INSTANTIATE_TEST_SUITE_P(
    Globals, ScriptCheckTable,
    ::testing::Values(
        CheckCase{"empty", "", Browser, true, {}},
        // Compiles, but the lexer takes the slash after "++" for a regular expression.
        CheckCase{"slash_after_increment", "y = x++ / 2;\n", Browser, false,
                  {"line 1: unterminated regular expression"}},
        CheckCase{"fitting_calls", "app.step('s');\napp.click({ role: 'button', name: 'Go' });\n"
                                   "app.fill(['#a', { text: 'b' }], params.user);\napp.expectImage({ image: 'a.png' });",
                  Browser, true, {}},
        CheckCase{"eval", "eval('1')", Browser, false, {"line 1: eval is not available in test scripts"}},
        CheckCase{"eval_as_property", "x.eval; x?.eval", Browser, false, {}},
        CheckCase{"eval_as_key", "({ eval: 1, b: setTimeout })", Browser, false,
                  {"line 1: setTimeout is not available in test scripts"}},
        CheckCase{"declared_forbidden", "const fetch = 1", Browser, false,
                  {"line 1: fetch is not available in test scripts"}},
        CheckCase{"framework", "page.goto(u)", Browser, false, {"line 1: page" + kNotDefined}},
        CheckCase{"framework_declared", "const page = app;\npage.goto(u); cy.get('a')", Browser, false,
                  {"line 2: cy" + kNotDefined}},
        CheckCase{"framework_assigned", "page = 1; driver", Browser, false, {}},
        CheckCase{"declared_later_does_not_count", "page.goto(u);\nlet page = 1;", Browser, false,
                  {"line 1: page" + kNotDefined}},
        CheckCase{"modules", "x.import; ({ export: 1 })", Browser, false, {"line 1: modules are not available in test scripts"}},
        CheckCase{"console", "console.log(x); console.error(x); console.error(y)", Browser, false,
                  {"line 1: console.error is not available; use console.log or print"}},
        CheckCase{"repeat_on_other_lines", "console.warn(1);\nconsole.warn(2);", Browser, false,
                  {"line 1: console.warn is not available; use console.log or print",
                   "line 2: console.warn is not available; use console.log or print"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    AppCalls, ScriptCheckTable,
    ::testing::Values(
        CheckCase{"unknown_method", "app.foo()", Browser, false, {"line 1: app.foo is not part of the test API"}},
        CheckCase{"dynamic_access", "app['click']; app[m]", Browser, false,
                  {"line 1: dynamic access to app is not allowed"}},
        CheckCase{"bare_app", "const a = app; f(app)", Browser, false, {}},
        CheckCase{"browser_only_in_desktop", "app.navigate(u); app?.upload({ text: 'f' }, 'a.png')", Desktop, false,
                  {"line 1: app.navigate is for browser tests", "line 1: app.upload is for browser tests"}},
        CheckCase{"desktop_only_in_browser", "app.dismissWindows()", Browser, false,
                  {"line 1: app.dismissWindows is for desktop tests"}},
        CheckCase{"unspecified_allows_both", "app.navigate(u); app.dismissWindows()", Unspecified, false, {}},
        CheckCase{"unknown_button", "app.click(sel, { button: 'back' })", Browser, false,
                  {"line 1: click: unknown button \"back\" (expected \"left\", \"right\", or \"middle\")"}},
        CheckCase{"known_and_variable_button", "app.click(sel, { button: 'right' }); app.click(sel, { button: b })",
                  Browser, false, {}},
        CheckCase{"image_files", "app.expectImage(sel, ['a.png', 'b.png'])", Browser, true,
                  {"line 1: \"b.png\" is not one of the test's files"}},
        CheckCase{"image_files_without_context", "app.expectImage(sel, ['a.png', 'b.png'])", Browser, false, {}},
        CheckCase{"upload_file", "app.upload(sel, \"c\\\".png\")", Browser, true,
                  {"line 1: \"c\\\".png\" is not one of the test's files"}},
        CheckCase{"upload_in_desktop_skips_files", "app.upload(sel, 'c.png')", Desktop, true,
                  {"line 1: app.upload is for browser tests"}},
        CheckCase{"file_not_a_literal", "app.expectImage(sel, name); app.expectImage(sel, ['a' + 'b'])", Browser,
                  true, {}},
        CheckCase{"params", "params.user; params['user']; params.pass; params?.pass", Browser, true,
                  {"line 1: params.pass is not a parameter of this test"}},
        CheckCase{"params_length", "f(params.length)", Browser, true,
                  {"line 1: params.length is not a parameter of this test"}},
        CheckCase{"params_declared", "function params() {}\nparams.length", Browser, true, {}},
        CheckCase{"params_const", "const params = {};\nparams.length", Browser, true, {}},
        CheckCase{"params_without_context", "params.pass", Browser, false, {}},
        CheckCase{"params_other_uses", "f(params); ({ params: 1 }); params[k]", Browser, true, {}},
        CheckCase{"literal_asserts", "app.assert(true, 'x'); app.assert(ok)", Browser, false, {}},
        CheckCase{"literal_assert_string", "app.assert('x')", Browser, false, {kLiteral}},
        CheckCase{"literal_assert_number", "app.assert(1, 'x')", Browser, false, {kLiteral}},
        CheckCase{"literal_assert_object", "app.assert({ a: 1 })", Browser, false, {kLiteral}},
        CheckCase{"async_await_one_line", "async function f() { await a(); await b(); }", Browser, false,
                  {"line 1: async is not supported; the test API is synchronous",
                   "line 1: await is not supported; the test API is synchronous"}},
        CheckCase{"await_on_two_lines", "async function f() {\nawait a();\nawait b(); }", Browser, false,
                  {"line 1: async is not supported; the test API is synchronous",
                   "line 2: await is not supported; the test API is synchronous",
                   "line 3: await is not supported; the test API is synchronous"}}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Selectors, ScriptCheckTable,
    ::testing::Values(
        CheckCase{"empty_array", "app.click([])", Browser, false, {"line 1: selector array must not be empty"}},
        CheckCase{"nested_array", "app.click([[a]])", Browser, false, {"line 1: nested selector arrays are not allowed"}},
        CheckCase{"trailing_comma", "app.click(['#a',])", Browser, false, {}},
        CheckCase{"nine_selectors",
                  "app.click([{ text: '1' }, { text: '2' }, { text: '3' }, { text: '4' }, { text: '5' },\n"
                  "{ text: '6' }, { text: '7' }, { text: '8' }, { ocr: '9' }])",
                  Browser, false,
                  {"line 1: selector array has at most 8 selectors", "line 2: selector field ocr is for desktop tests"}},
        CheckCase{"css_in_desktop", "app.click('#ok'); app.upload('#f', 'a.png')", Desktop, false,
                  {"line 1: " + kCss, "line 1: app.upload is for browser tests"}},
        CheckCase{"css_in_array_in_desktop", "app.find(['#a', { text: 'b' }])", Desktop, false, {"line 1: " + kCss}},
        CheckCase{"drag_checks_both", "app.drag({ css: 'a' }, { xpath: 'b' })", Desktop, false,
                  {"line 1: selector field css is for browser tests",
                   "line 1: selector field xpath is for browser tests"}},
        CheckCase{"lone_window_in_wait_for", "app.waitFor({ window: 'Save' })", Browser, false, {}},
        CheckCase{"window_with_other_field", "app.waitFor({ window: 'Save', text: 'x' })", Browser, false,
                  {"line 1: selector field window is for desktop tests"}},
        CheckCase{"lone_window_in_array", "app.waitFor([{ window: 'Save' }])", Browser, false,
                  {"line 1: selector field window is for desktop tests"}},
        CheckCase{"wait_for_url_in_desktop", "app.waitFor({ url })", Desktop, false,
                  {"line 1: app.waitFor({ url }) is for browser tests"}},
        CheckCase{"wait_for_fields_before_selector_fields", "app.waitFor({ css: 'a', page: 1 })", Desktop, false,
                  {"line 1: app.waitFor({ page }) is for browser tests",
                   "line 1: selector field css is for browser tests"}},
        CheckCase{"url_field_elsewhere", "app.click({ url: 'x' })", Desktop, false, {}},
        CheckCase{"field_twice", "app.click({ ocr: 'a', 'ocr': 'b' })", Browser, false,
                  {"line 1: selector field ocr is for desktop tests"}},  // the repeat is dropped as a duplicate
        CheckCase{"unspecified_fields", "app.click({ css: 'a', ocr: 'b' }); app.waitFor({ url: u })", Unspecified,
                  false, {}},
        CheckCase{"nested_object_fields_ignored", "app.click({ near: { css: 'a' } })", Desktop, false, {}},
        CheckCase{"image_not_in_files", "app.find({ image: 'b.png' }); app.find({ image: img })", Browser, true,
                  {"line 1: \"b.png\" is not one of the test's files"}},
        CheckCase{"image_without_context", "app.find({ image: 'b.png' })", Browser, false, {}},
        CheckCase{"shorthand_text", "app.click({ text })", Browser, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptCheck, SyntaxErrorStopsTheCheck) {
    auto findings = check_test_script("a;\nlet x = ;\n\neval(1);\nasync function f() {}\nawait g();", kContext,
                                      Browser);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].message.rfind("line 2: syntax error: SyntaxError: ", 0), 0u) << findings[0].message;
    EXPECT_EQ(findings[1].message,
              "line 5: the test API is synchronous: no async or await (app.click(sel), not await page.click(sel); "
              "see /catalog/test/api.d.ts)");
    for (const auto& f : findings) EXPECT_EQ(f.rule, "test.script");

    auto no_line = check_test_script(std::string("app\0", 4), std::nullopt, Browser);
    EXPECT_EQ(no_line, (std::vector<ScriptFinding>{{"syntax error: script contains a NUL byte", "test.script"}}));
}

TEST(ScriptCheck, ShellKeyFindingsComeLast) {
    auto findings = check_test_script("app.press('Ctrl+Alt+Del');\napp.press(\"esc+ctrl\");\n"
                                      "app.press('ControlOrMeta+Alt+Del', 2);\napp.press(k + 'win');\neval('x');",
                                      std::nullopt, Desktop);
    EXPECT_EQ(findings,
              (std::vector<ScriptFinding>{
                  {"line 5: eval is not available in test scripts", "test.script"},
                  {"line 1: press: \"Ctrl+Alt+Del\" goes to the Windows shell, not the app; desktop tests send keys "
                   "to the app only",
                   "test.desktop_shell_key"},
                  {"line 3: press: \"ControlOrMeta+Alt+Del\" goes to the Windows shell, not the app; desktop tests "
                   "send keys to the app only",
                   "test.desktop_shell_key"},
              }));
    // Browser tests send keys to the page: no shell.
    EXPECT_TRUE(check_test_script("app.press('Ctrl+Alt+Del')", std::nullopt, Browser).empty());
}

TEST(ScriptCheck, MessagesOfTheImportOptions) {
    ScriptCheckOptions options{{}, {"a.png"}, Browser};
    EXPECT_EQ(check_test_script_messages("app.upload(sel, ['a.png', 'b.png']);\nparams.x", options),
              (Messages{"line 1: \"b.png\" is not one of the test's files",
                        "line 2: params.x is not a parameter of this test"}));
}

TEST(TokenHelpers, SplitAndKeys) {
    auto tokens = *tokenize_test_script("f(a, [b, c], , { k: 1, 'q': 2, s, n: { m: 3 } },)");
    auto pieces = split_top_level(tokens, 1);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], (TokenRange{2, 3}));
    EXPECT_EQ(pieces[1], (TokenRange{4, 9}));
    EXPECT_EQ(object_literal_keys(tokens, pieces[2].begin), (Messages{"k", "q", "s", "n"}));
    EXPECT_EQ(find_closing_bracket(tokens, 1), tokens.size() - 1);

    auto unclosed = *tokenize_test_script("f(a, b");
    EXPECT_EQ(split_top_level(unclosed, 1), (std::vector<TokenRange>{{2, 3}}));
    EXPECT_EQ(find_closing_bracket(unclosed, 1), std::nullopt);
}

TEST(TokenHelpers, ObjectLiteralString) {
    auto tokens = *tokenize_test_script("({ image: a + 'x', image: 'b.png', c: { image: 'd' } })");
    EXPECT_EQ(object_literal_string(tokens, 1, "image"), "b.png");
    EXPECT_EQ(object_literal_string(tokens, 1, "c"), std::nullopt);
    auto nested_only = *tokenize_test_script("({ c: { image: 'd' } })");
    EXPECT_EQ(object_literal_string(nested_only, 1, "image"), std::nullopt);
}

}  // namespace
}  // namespace wm::runner
