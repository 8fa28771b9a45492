#include "wm/runner/script_check.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "wm/core/quoted.hpp"
#include "wm/runner/script_syntax.hpp"
#include "wm/runner/selector_checks.hpp"
#include "wm/runner/shell_keys.hpp"

namespace wm::runner {

namespace {

// The methods of the test API.
constexpr std::array<std::string_view, 37> kMethods = {
    "step",          "find",          "waitFor",     "click",      "fill",         "clear",       "press",
    "typeText",      "drag",          "clickAt",     "assert",     "softAssert",   "expectText",  "expectVisible",
    "expectHidden",  "expectValue",   "expectUrl",   "expectTable", "expectImage", "snapshot",    "screenshot",
    "readText",      "readTable",     "wait",        "navigate",   "request",      "secret",      "cleanup",
    "cookies",       "closePage",     "answerDialogs", "upload",   "dismissWindows", "hover",     "select",
    "check",         "scroll",
};

constexpr std::array<std::string_view, 6> kBrowserOnlyMethods = {"upload",    "cookies",   "navigate",
                                                                 "closePage", "expectUrl", "answerDialogs"};

// Methods whose first argument (for drag the first two) is a selector.
constexpr std::array<std::string_view, 19> kSelectorMethods = {
    "find",     "fill",      "drag",       "click",       "clear",       "hover",        "check",
    "select",   "scroll",    "upload",     "waitFor",     "readText",    "readTable",    "expectText",
    "expectValue", "expectTable", "expectImage", "expectHidden", "expectVisible",
};

// Globals that test scripts do not have: code evaluation, workers, timers,
// network access, and the objects of other JavaScript runtimes.
constexpr std::array<std::string_view, 23> kForbiddenGlobals = {
    "eval",           "Function",    "WebAssembly", "Worker",        "SharedArrayBuffer", "Atomics",
    "process",        "require",     "Deno",        "Bun",           "std",               "os",
    "globalThis",     "fetch",       "XMLHttpRequest", "WebSocket",  "EventSource",       "setTimeout",
    "setInterval",    "setImmediate", "clearTimeout", "clearInterval", "queueMicrotask",
};

// The objects of other browser-automation frameworks.
constexpr std::array<std::string_view, 6> kFrameworkObjects = {"cy",      "page",      "driver",
                                                               "browser", "puppeteer", "playwright"};

template <std::size_t N>
bool in(const std::array<std::string_view, N>& table, std::string_view name) {
    return std::find(table.begin(), table.end(), name) != table.end();
}

bool in_list(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

const std::string kAsyncHint =
    "the test API is synchronous: no async or await (app.click(sel), not await page.click(sel); see "
    "/catalog/test/api.d.ts)";
const std::string kNotDefinedHint =
    " is not defined: test scripts use the test API, app.* (app.click({ role: \"button\", name: \"\u2026\" }); "
    "see /catalog/test/api.d.ts)";
const std::string kLiteralAssert =
    "app.assert with a literal condition never fails; assert on a value, e.g. app.assert(app.find({ text: "
    "\"monatlich\" }), \"price missing\")";

std::string at_line(std::uint32_t line, std::string_view text) {
    return "line " + std::to_string(line) + ": " + std::string(text);
}

// One walk over the tokens of a script that lexed; its messages count only
// when the script compiles too.
class Walk {
public:
    Walk(const ScriptTokens& tokens, const std::optional<ScriptContext>& context, TestKind kind)
        : t_(tokens), context_(context), kind_(kind) {}

    void run() {
        for (std::size_t i = 0; i < t_.size(); ++i) {
            if (t_[i].kind != ScriptTokenKind::Ident) continue;
            declared_.see(t_, i);
            visit(i);
        }
    }

    std::vector<std::string> messages;
    std::vector<ScriptFinding> key_findings;

private:
    bool punct(std::size_t i, std::initializer_list<std::string_view> p) const { return punct_at(t_, i, p); }
    bool kind_at(std::size_t i, ScriptTokenKind kind) const { return i < t_.size() && t_[i].kind == kind; }
    void add(std::uint32_t line, std::string_view text) { messages.push_back(at_line(line, text)); }

    void visit(std::size_t i) {
        if (i > 0 && punct(i - 1, {".", "?."})) return;  // a property name
        const ScriptToken& id = t_[i];
        const std::string& name = id.text;
        const bool object_key = i > 0 && punct(i - 1, {"{", ","}) && punct(i + 1, {":"});

        if (in(kFrameworkObjects, name)) {
            if (punct(i + 1, {".", "("}) && !declared_.is_declared(name)) {
                add(id.line, name + kNotDefinedHint);
            }
        } else if (name == "app") {
            visit_app(i);
        } else if (name == "async" || name == "await") {
            add(id.line, name + " is not supported; the test API is synchronous");
        } else if (name == "import" || name == "export") {
            add(id.line, "modules are not available in test scripts");
        } else if (name == "console") {
            if (punct(i + 1, {"."}) && kind_at(i + 2, ScriptTokenKind::Ident) && t_[i + 2].text != "log") {
                add(id.line, "console." + t_[i + 2].text + " is not available; use console.log or print");
            }
        } else if (name == "params") {
            if (context_ && !object_key && !declared_.is_declared_or_function(name)) {
                if (auto property = params_property(i); property && !in_list(context_->params, *property)) {
                    add(id.line, "params." + *property + " is not a parameter of this test");
                }
            }
        } else if (!object_key && in(kForbiddenGlobals, name)) {
            add(id.line, name + " is not available in test scripts");
        }
    }

    // The property read from `params` at i: params.x, params?.x or params['x'].
    std::optional<std::string> params_property(std::size_t i) const {
        if (punct(i + 1, {".", "?."}) && kind_at(i + 2, ScriptTokenKind::Ident)) return t_[i + 2].text;
        if (punct(i + 1, {"["}) && kind_at(i + 2, ScriptTokenKind::Str) && punct(i + 3, {"]"})) return t_[i + 2].text;
        return std::nullopt;
    }

    void visit_app(std::size_t i) {
        const std::uint32_t line = t_[i].line;
        if (i + 1 >= t_.size()) return;
        if (!(punct(i + 1, {".", "?."}) && kind_at(i + 2, ScriptTokenKind::Ident))) {
            if (punct(i + 1, {"["})) add(line, "dynamic access to app is not allowed");
            return;
        }
        const std::string& method = t_[i + 2].text;
        if (!in(kMethods, method)) add(line, "app." + method + " is not part of the test API");
        if (kind_ == TestKind::BrowserTest && method == "dismissWindows") {
            add(line, "app." + method + " is for desktop tests");
        } else if (kind_ == TestKind::DesktopTest && in(kBrowserOnlyMethods, method)) {
            add(line, "app." + method + " is for browser tests");
        }
        const std::size_t open = i + 3;
        if (punct(open, {"("})) check_call(line, method, open);
        if (method == "assert" && is_literal_assert(t_, open)) add(line, kLiteralAssert);
    }

    void check_call(std::uint32_t line, const std::string& method, std::size_t open) {
        const auto args = split_top_level(t_, open);
        if (in(kSelectorMethods, method)) {
            const SelectorCall call{method, kind_, context_ ? &context_->files : nullptr};
            if (!args.empty()) check_selector_argument(t_, args[0], line, call, messages);
            if (method == "drag" && args.size() > 1) check_selector_argument(t_, args[1], line, call, messages);
            if (method == "click" && args.size() >= 2) check_click_button(line, args[1]);
        }
        if (context_ && (method == "expectImage" || (method == "upload" && kind_ != TestKind::DesktopTest))) {
            for (const auto& file : file_arguments(t_, open)) {
                if (!in_list(context_->files, file)) add(line, quoted(file) + " is not one of the test's files");
            }
        }
        if (kind_ == TestKind::DesktopTest && method == "press" && kind_at(open + 1, ScriptTokenKind::Str) &&
            punct(open + 2, {",", ")"})) {
            if (auto shell = shell_key_combination(t_[open + 1].text)) {
                key_findings.push_back({at_line(line, "press: " + *shell + "; desktop tests send keys to the app only"),
                                        std::string(kShellKeyRule)});
            }
        }
    }

    void check_click_button(std::uint32_t line, TokenRange options) {
        if (!is_bracketed(t_, options, "{")) return;
        auto button = object_literal_string(t_, options.begin, "button");
        if (button && *button != "left" && *button != "right" && *button != "middle") {
            add(line,
                "click: unknown button " + wm::quoted(*button) + " (expected \"left\", \"right\", or \"middle\")");
        }
    }

    const ScriptTokens& t_;
    const std::optional<ScriptContext>& context_;
    TestKind kind_;
    DeclaredNames declared_;
};

std::vector<ScriptFinding> script_findings(std::vector<std::string> messages) {
    std::vector<ScriptFinding> findings;
    findings.reserve(messages.size());
    for (auto& m : messages) findings.push_back({std::move(m), std::string(kScriptRule)});
    return findings;
}

}  // namespace

void DeclaredNames::see(const ScriptTokens& tokens, std::size_t i) {
    if (i == 0 || tokens[i].kind != ScriptTokenKind::Ident) return;
    const ScriptToken& before = tokens[i - 1];
    if (before.kind != ScriptTokenKind::Ident) return;
    if (before.text == "const" || before.text == "let" || before.text == "var") {
        variables_.insert(tokens[i].text);
    } else if (before.text == "function") {
        functions_.insert(tokens[i].text);
    }
}

std::vector<std::string> file_arguments(const ScriptTokens& tokens, std::size_t open) {
    auto is_str = [&](std::size_t j) { return j < tokens.size() && tokens[j].kind == ScriptTokenKind::Str; };

    std::optional<std::size_t> comma;  // the first one directly inside the call
    for_each_inside_bracket(tokens, open, [&](std::size_t j, std::size_t depth) {
        if (depth == 1 && tokens[j].is_punct(",")) comma = j;
        return !comma;
    });
    if (!comma) return {};
    const std::size_t next = *comma + 1;
    std::vector<std::string> names;
    if (punct_at(tokens, next, {"["})) {
        for_each_inside_bracket(tokens, next, [&](std::size_t j, std::size_t depth) {
            if (depth == 1 && is_str(j) && punct_at(tokens, j - 1, {"[", ","}) && punct_at(tokens, j + 1, {")", ",", "]"})) {
                names.push_back(tokens[j].text);
            }
            return true;
        });
    } else if (is_str(next) && punct_at(tokens, next + 1, {")", ",", "]"})) {
        names.push_back(tokens[next].text);
    }
    return names;
}

bool is_literal_assert(const ScriptTokens& tokens, std::size_t open) {
    if (!punct_at(tokens, open, {"("}) || open + 1 >= tokens.size()) return false;
    const ScriptToken& first = tokens[open + 1];
    if (first.is_punct("{")) return true;
    return (first.kind == ScriptTokenKind::Str || first.kind == ScriptTokenKind::Other) &&
           punct_at(tokens, open + 2, {",", ")"});
}

std::vector<ScriptFinding> check_test_script(std::string_view script, const std::optional<ScriptContext>& context,
                                             TestKind kind) {
    // The engine compiles in its child process while the tokens are read and
    // walked here; a script that does not compile discards the walk.
    PendingSyntaxCheck pending(script);
    auto tokens = tokenize_test_script(script);
    std::optional<Walk> walk;
    if (tokens) {
        walk.emplace(*tokens, context, kind);
        walk->run();
    }
    if (auto syntax = pending.result()) {
        std::vector<std::string> messages;
        messages.push_back(syntax->line ? at_line(*syntax->line, "syntax error: " + syntax->message)
                                        : "syntax error: " + syntax->message);
        if (tokens) {
            auto hint = std::find_if(tokens->begin(), tokens->end(),
                                     [](const ScriptToken& t) { return t.is_ident("async") || t.is_ident("await"); });
            if (hint != tokens->end()) messages.push_back(at_line(hint->line, kAsyncHint));
        }
        return script_findings(std::move(messages));
    }
    if (!tokens) return script_findings({at_line(lex_error_line(tokens.error()), tokens.error().message())});

    std::vector<std::string> messages;
    for (auto& m : walk->messages) {
        if (messages.empty() || messages.back() != m) messages.push_back(std::move(m));
    }
    auto findings = script_findings(std::move(messages));
    findings.insert(findings.end(), walk->key_findings.begin(), walk->key_findings.end());
    return findings;
}

std::vector<std::string> check_test_script_messages(std::string_view script, const ScriptCheckOptions& options) {
    std::vector<std::string> out;
    for (auto& f : check_test_script(script, ScriptContext{options.params, options.files}, options.kind)) {
        out.push_back(std::move(f.message));
    }
    return out;
}

}  // namespace wm::runner
