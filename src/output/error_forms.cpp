#include "wm/output/error_forms.hpp"

#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"

namespace wm::output {

namespace {

template <class T, class F>
std::string optional_text(const std::optional<T>& value, F&& show) {
    if (!value) return "None";
    return "Some(" + show(*value) + ")";
}

std::string optional_text(const std::optional<std::string>& value) {
    return optional_text(value, [](const std::string& text) { return quoted(text); });
}

}  // namespace

DebugForm DebugForm::record(std::string& out, std::string_view name) {
    out += name;
    out += " {";
    return DebugForm(out);
}

DebugForm& DebugForm::field(std::string_view name, std::string_view raw_value) {
    out_ += first_ ? " " : ", ";
    first_ = false;
    out_ += name;
    out_ += ": ";
    out_ += raw_value;
    return *this;
}

DebugForm& DebugForm::text_field(std::string_view name, std::string_view text) { return field(name, quoted(text)); }

void DebugForm::finish() { out_ += first_ ? "}" : " }"; }

void DebugForm::one_value(std::string& out, std::string_view name, std::string_view raw_value) {
    out += name;
    out += '(';
    out += raw_value;
    out += ')';
}

void DebugForm::one_text(std::string& out, std::string_view name, std::string_view text) {
    one_value(out, name, quoted(text));
}

void fmt_debug(std::string& out, wm::Level level) {
    switch (level) {
        case wm::Level::L0: out += "L0"; return;
        case wm::Level::L1: out += "L1"; return;
        case wm::Level::L2: out += "L2"; return;
        case wm::Level::L3: out += "L3"; return;
    }
}

void fmt_debug(std::string& out, wm::Severity severity) {
    switch (severity) {
        case wm::Severity::Error: out += "Error"; return;
        case wm::Severity::Warning: out += "Warning"; return;
        case wm::Severity::Info: out += "Info"; return;
    }
}

void fmt_debug(std::string& out, const wm::Diagnostic& d) {
    DebugForm::record(out, "Diagnostic")
        .field("level", debug_text(d.level))
        .field("severity", debug_text(d.severity))
        .text_field("code", d.code)
        .text_field("message", d.message)
        .field("file", optional_text(d.file))
        .field("path", optional_text(d.path))
        .field("line", optional_text(d.line, [](std::uint32_t n) { return std::to_string(n); }))
        .field("host", optional_text(d.host))
        .field("agent_kind", optional_text(d.agent_kind))
        .field("agent_version", optional_text(d.agent_version))
        .field("artifact_hash", optional_text(d.artifact_hash))
        .field("secret", optional_text(d.secret))
        .finish();
}

void fmt_debug(std::string& out, const api::ApiError& error) {
    std::string diagnostics = "[";
    for (std::size_t i = 0; i < error.diagnostics().size(); ++i) {
        if (i != 0) diagnostics += ", ";
        fmt_debug(diagnostics, error.diagnostics()[i]);
    }
    diagnostics += ']';
    DebugForm::record(out, "ApiError")
        .field("status", std::to_string(error.status()))
        .text_field("code", error.code())
        .text_field("title", error.title())
        .field("detail", optional_text(error.detail()))
        .field("diagnostics", diagnostics)
        .field("body", json::to_compact(error.body()))
        .finish();
}

void fmt_debug_usage_error(std::string& out, std::string_view message) {
    DebugForm::one_text(out, "UsageError", message);
}

}  // namespace wm::output
