#include "engine_exception.hpp"

#include <cmath>
#include <cstring>

namespace wm::runner {

namespace {

constexpr std::size_t kMemoryLimit = 64 * 1024 * 1024;
// Global code, not forced strict, compile only.
constexpr int kCompileFlags = JS_EVAL_TYPE_GLOBAL | JS_EVAL_FLAG_COMPILE_ONLY;
static_assert(kCompileFlags == 32);

// Frees one value when it goes out of scope.
class Value {
public:
    Value(JSContext* ctx, JSValue v) : ctx_(ctx), v_(v) {}
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() { JS_FreeValue(ctx_, v_); }
    JSValueConst get() const { return v_; }

private:
    JSContext* ctx_;
    JSValue v_;
};

// Drops the exception a failed property read or conversion left pending.
void clear_exception(JSContext* ctx) { JS_FreeValue(ctx, JS_GetException(ctx)); }

// A property, or nothing when reading it throws.
std::optional<Value> property(JSContext* ctx, JSValueConst object, const char* name) {
    JSValue v = JS_GetPropertyStr(ctx, object, name);
    if (JS_IsException(v)) {
        clear_exception(ctx);
        return std::nullopt;
    }
    return std::optional<Value>(std::in_place, ctx, v);
}

// A value as text; empty when it is missing, undefined or null, or when the
// conversion fails.
std::string text_of(JSContext* ctx, const std::optional<Value>& value) {
    if (!value || JS_IsUndefined(value->get()) || JS_IsNull(value->get())) return {};
    std::size_t length = 0;
    const char* chars = JS_ToCStringLen(ctx, &length, value->get());
    if (chars == nullptr) {
        clear_exception(ctx);
        return {};
    }
    std::string out(chars, length);
    JS_FreeCString(ctx, chars);
    return out;
}

// A lineNumber property as an unsigned 32-bit number: integers, and floats
// truncated toward zero, within 0 to 4294967295.
std::optional<std::uint32_t> line_number_of(const std::optional<Value>& value) {
    if (!value) return std::nullopt;
    JSValueConst v = value->get();
    double d;
    switch (JS_VALUE_GET_NORM_TAG(v)) {
        case JS_TAG_INT: d = JS_VALUE_GET_INT(v); break;
        case JS_TAG_FLOAT64: d = JS_VALUE_GET_FLOAT64(v); break;
        default: return std::nullopt;
    }
    if (std::isnan(d)) return std::nullopt;
    d = std::trunc(d);
    if (d < 0 || d > 4294967295.0) return std::nullopt;
    return static_cast<std::uint32_t>(d);
}

bool is_promise(JSContext* ctx, JSValueConst value) {
#if WM_QUICKJS_VERSION >= 20250426
    return JS_PromiseState(ctx, value) >= 0;
#else
    // The older engine has no way to ask; a compile never throws a promise.
    (void)ctx;
    (void)value;
    return false;
#endif
}

}  // namespace

const char* engine_type_name(JSContext* ctx, JSValueConst value) {
    switch (JS_VALUE_GET_NORM_TAG(value)) {
        case JS_TAG_UNINITIALIZED: return "uninitialized";
        case JS_TAG_UNDEFINED: return "undefined";
        case JS_TAG_NULL: return "null";
        case JS_TAG_BOOL: return "bool";
        case JS_TAG_INT: return "int";
        case JS_TAG_FLOAT64: return "float";
        case JS_TAG_STRING:
#if WM_QUICKJS_VERSION >= 20250426
        case JS_TAG_STRING_ROPE:
#endif
            return "string";
        case JS_TAG_SYMBOL: return "symbol";
        case JS_TAG_OBJECT:
            if (JS_IsArray(ctx, value) > 0) return "array";
            if (JS_IsConstructor(ctx, value)) return "constructor";
            if (JS_IsFunction(ctx, value)) return "function";
            if (is_promise(ctx, value)) return "promise";
            if (JS_IsError(ctx, value)) return "exception";
            // The engine offers no test for a proxy, and a compile never
            // throws one: a proxy counts as an object.
            return "object";
        case JS_TAG_MODULE: return "module";
        case JS_TAG_BIG_INT:
#if WM_QUICKJS_VERSION >= 20250426
        case JS_TAG_SHORT_BIG_INT:
#endif
            return "big_int";
        default: return "Unknown type";
    }
}

ScriptSyntaxError syntax_error_from_exception(JSContext* ctx, JSValueConst exception) {
    if (JS_IsError(ctx, exception)) {
        ScriptSyntaxError error;
        std::string message = text_of(ctx, property(ctx, exception, "message"));
        std::string name;
        if (auto n = property(ctx, exception, "name"); n && JS_IsString(n->get())) name = text_of(ctx, n);
        error.line = line_from_stack(text_of(ctx, property(ctx, exception, "stack")));
        if (!error.line) error.line = line_number_of(property(ctx, exception, "lineNumber"));
        error.message = (!name.empty() && name != "Error") ? name + ": " + message : message;
        return error;
    }
    if (JS_IsString(exception)) {
        return {std::nullopt, text_of(ctx, std::optional<Value>(std::in_place, ctx, JS_DupValue(ctx, exception)))};
    }
    return {std::nullopt, std::string("uncaught ") + engine_type_name(ctx, exception)};
}

std::optional<ScriptSyntaxError> compile_in_this_process(std::string_view script) {
    static const ScriptSyntaxError allocation_failed{std::nullopt, "Allocation failed while creating object"};
    if (script.find('\0') != std::string_view::npos) {
        return ScriptSyntaxError{std::nullopt, "script contains a NUL byte"};
    }
    JSRuntime* rt = JS_NewRuntime();
    if (rt == nullptr) return allocation_failed;
    JS_SetMemoryLimit(rt, kMemoryLimit);
    JSContext* ctx = JS_NewContext(rt);
    if (ctx == nullptr) {
        JS_FreeRuntime(rt);
        return allocation_failed;
    }
    const std::string buffer(script);  // NUL-terminated, as the engine reads it
    std::optional<ScriptSyntaxError> result;
    JSValue compiled = JS_Eval(ctx, buffer.c_str(), buffer.size(), "test.js", kCompileFlags);
    if (JS_IsException(compiled)) {
        Value exception(ctx, JS_GetException(ctx));
        result = syntax_error_from_exception(ctx, exception.get());
    } else {
        JS_FreeValue(ctx, compiled);  // never run
    }
    JS_FreeContext(ctx);
    JS_FreeRuntime(rt);
    return result;
}

}  // namespace wm::runner
