#pragma once
// Diagnostic forms of the command layer's error types: the type or variant
// name with its fields, for debugging (the display texts live with the types).
//
// Shapes: record "Name { field: value, ... }", one-value "Name(value)" and
// bare "Name". Texts are written in quoted form, optional values as "None" or
// "Some(value)", lists as "[a, b]", a JSON body as its compact JSON text.
// Writing appends to a string, which cannot fail.

#include <string>
#include <string_view>

#include "wm/api/api_error.hpp"
#include "wm/core/diagnostic.hpp"
#include "wm/core/error.hpp"

namespace wm::output {

// Builds one diagnostic form.
class DebugForm {
public:
    // A record form "Name { ... }"; add fields, then call finish().
    static DebugForm record(std::string& out, std::string_view name);

    DebugForm& field(std::string_view name, std::string_view raw_value);
    DebugForm& text_field(std::string_view name, std::string_view text);
    void finish();

    // "Name(value)" with the value as given.
    static void one_value(std::string& out, std::string_view name, std::string_view raw_value);
    // "Name(\"text\")".
    static void one_text(std::string& out, std::string_view name, std::string_view text);

private:
    explicit DebugForm(std::string& out) : out_(out) {}
    std::string& out_;
    bool first_ = true;
};

void fmt_debug(std::string& out, wm::Level level);        // "L0" .. "L3"
void fmt_debug(std::string& out, wm::Severity severity);  // "Error", "Warning", "Info"
void fmt_debug(std::string& out, const wm::Diagnostic& diagnostic);
void fmt_debug(std::string& out, const api::ApiError& error);
// "UsageError(\"message\")" of a usage error's message.
void fmt_debug_usage_error(std::string& out, std::string_view message);

template <class T>
std::string debug_text(const T& value) {
    std::string out;
    fmt_debug(out, value);
    return out;
}

}  // namespace wm::output
