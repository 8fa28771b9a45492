#include <gtest/gtest.h>

#include <string>

#include "engine_exception.hpp"
#include "wm/runner/script_syntax.hpp"

namespace wm::runner {
namespace {

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

TEST(ScriptSyntax, ScriptsThatCompileAreNeverRun) {
    // Run, these would throw or loop for ever; compiled only, they pass.
    for (const char* script : {"", "throw new Error(\"x\")", "while (true) {}", "app.click({ text: 'Go' });\n"}) {
        EXPECT_EQ(check_script_syntax(script), std::nullopt) << script;
    }
}

TEST(ScriptSyntax, SyntaxErrorCarriesItsLine) {
    auto error = check_script_syntax("let a = 1;\nlet b = 2;\nlet x = ;\n");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, 3u);
    EXPECT_TRUE(starts_with(error->message, "SyntaxError: ")) << error->message;

    auto top_level_await = check_script_syntax("await app.click(x)");
    ASSERT_TRUE(top_level_await.has_value());
    EXPECT_EQ(top_level_await->line, 1u);
}

TEST(ScriptSyntax, NulByteIsRefusedWithoutLine) {
    EXPECT_EQ(check_script_syntax(std::string("a;\n\0b;", 6)),
              (ScriptSyntaxError{std::nullopt, "script contains a NUL byte"}));
}

TEST(ScriptSyntax, DeepNestingIsAnErrorNotACrash) {
    auto error = check_script_syntax(std::string(200000, '['));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(starts_with(error->message, "SyntaxError: ")) << error->message;
}

TEST(ScriptSyntax, EngineFailureUnderMemoryPressureLeavesTheProgramRunning) {
    // 2 MiB of regular-expression literals exhausts the engine's memory limit
    // in a way it does not survive; the child process takes the fall.
    std::string script;
    while (script.size() < 2 * 1024 * 1024) script += "x=/a/;";
    auto error = check_script_syntax(script);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->message.empty());
    // And the next check works as ever.
    EXPECT_EQ(check_script_syntax("let ok = 1;"), std::nullopt);
}

TEST(ScriptSyntax, LineFromStack) {
    struct Case {
        const char* stack;
        std::optional<std::uint32_t> line;
    } cases[] = {
        {"    at test.js:3:9", 3u},
        {"    at f (test.js:12:1)\n    at test.js:40:2", 12u},
        {"test.js:x\n test.js:5", std::nullopt},  // only the first occurrence counts
        {"test.js:4294967295", 4294967295u},
        {"test.js:4294967296", std::nullopt},
        {"test.js:99999999999999999999999", std::nullopt},
        {"test.js", std::nullopt},
        {"other.js:3", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(line_from_stack(c.stack), c.line) << c.stack;
}

// Values built in an engine of the test's own, then read as if a compile had
// thrown them.
class ThrownValues : public ::testing::Test {
protected:
    void SetUp() override {
        rt_ = JS_NewRuntime();
        ctx_ = JS_NewContext(rt_);
    }
    void TearDown() override {
        JS_FreeContext(ctx_);
        JS_FreeRuntime(rt_);
    }

    // The error read from the value of a JavaScript expression.
    ScriptSyntaxError from(const std::string& expression) {
        JSValue v = JS_Eval(ctx_, expression.c_str(), expression.size(), "fixture.js", JS_EVAL_TYPE_GLOBAL);
        EXPECT_FALSE(JS_IsException(v)) << expression;
        auto error = syntax_error_from_exception(ctx_, v);
        JS_FreeValue(ctx_, v);
        return error;
    }
    ScriptSyntaxError from(JSValue v) {
        auto error = syntax_error_from_exception(ctx_, v);
        JS_FreeValue(ctx_, v);
        return error;
    }

    JSRuntime* rt_ = nullptr;
    JSContext* ctx_ = nullptr;
};

TEST_F(ThrownValues, NonErrorsAreNamedByType) {
    EXPECT_EQ(from(JS_NewInt32(ctx_, 7)).message, "uncaught int");
    EXPECT_EQ(from(JS_NewFloat64(ctx_, 1.5)).message, "uncaught float");
    EXPECT_EQ(from(JS_NewObject(ctx_)).message, "uncaught object");
    EXPECT_EQ(from(JS_UNDEFINED).message, "uncaught undefined");
    EXPECT_EQ(from(JS_NULL).message, "uncaught null");
    EXPECT_EQ(from(JS_TRUE).message, "uncaught bool");
    EXPECT_EQ(from(JS_NewArray(ctx_)).message, "uncaught array");
    EXPECT_EQ(from("(() => 1)").message, "uncaught function");
    EXPECT_EQ(from("(class A {})").message, "uncaught constructor");
    EXPECT_EQ(from("Symbol('s')").message, "uncaught symbol");
    EXPECT_EQ(from("12345678901234567890123n").message, "uncaught big_int");
#if WM_QUICKJS_VERSION >= 20250426
    EXPECT_EQ(from("1n").message, "uncaught big_int");
    EXPECT_EQ(from("Promise.resolve(1)").message, "uncaught promise");
#endif
    auto text = from(JS_NewString(ctx_, "plain text"));
    EXPECT_EQ(text, (ScriptSyntaxError{std::nullopt, "plain text"}));
}

TEST_F(ThrownValues, ErrorObjects) {
    // Builds an error of a class with a few own properties set (or deleted).
    auto error = [](const char* cls, const char* setup) {
        return std::string("(() => { const e = new ") + cls + "; " + setup + "; return e; })()";
    };
    struct Case {
        std::string expression;
        ScriptSyntaxError expected;
    } cases[] = {
        {error("Error('m')", "e.stack = ''"), {std::nullopt, "m"}},
        {error("TypeError('bad')", "e.stack = '  at test.js:12:3'"), {12u, "TypeError: bad"}},
        {error("TypeError('bad')", "e.name = ''; e.stack = ''"), {std::nullopt, "bad"}},
        {error("TypeError('bad')", "e.name = 5; e.stack = ''"), {std::nullopt, "bad"}},
        {error("TypeError()", "e.stack = ''"), {std::nullopt, "TypeError: "}},
        {error("TypeError('x')", "e.message = undefined; e.stack = ''"), {std::nullopt, "TypeError: "}},
        {error("RangeError('r')", "e.stack = 'at test.js:x'; e.lineNumber = 7"), {7u, "RangeError: r"}},
        {error("Error('m')", "e.stack = 'test.js:4294967296'; e.lineNumber = 9"), {9u, "m"}},
        {error("Error('m')", "e.stack = ''; e.lineNumber = 2.9"), {2u, "m"}},
        {error("Error('m')", "e.stack = ''; e.lineNumber = -1"), {std::nullopt, "m"}},
        {error("Error('m')", "e.stack = ''; e.lineNumber = 4294967296"), {std::nullopt, "m"}},
        {error("Error('m')", "e.stack = ''; e.lineNumber = '5'"), {std::nullopt, "m"}},
        {error("Error('m')", "e.stack = ''; e.lineNumber = NaN"), {std::nullopt, "m"}},
        // Reading a property that throws counts as a missing one.
        {error("SyntaxError('s')", "Object.defineProperty(e, 'message', { get() { throw 1; } }); e.stack = ''"),
         {std::nullopt, "SyntaxError: "}},
    };
    for (const auto& c : cases) EXPECT_EQ(from(c.expression), c.expected) << c.expression;
}

}  // namespace
}  // namespace wm::runner
