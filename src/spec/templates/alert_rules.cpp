// Rendering template alerts into PromQL rules over the uses' marker series.

#include "wm/spec/alert_rules.hpp"

#include <limits>

#include "wm/core/unicode.hpp"

namespace wm::spec {

namespace {

constexpr std::string_view kParamPrefix = "$param.";
constexpr std::string_view kWindow = "$window";

bool is_identifier_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The grouping labels of every rule of the template, joined by ", ".
std::string by_labels(const Template& tmpl) {
    std::string by = "host";
    if (tmpl.use_tag) by += ", " + *tmpl.use_tag;
    for (const auto& [key, instance] : tmpl.instances) {
        if (instance.for_each && instance.for_each->tag) {
            by += ", " + *instance.for_each->tag;
            break;
        }
    }
    return by;
}

// Writes the pieces of a rule into a text, or only counts them.
class RuleWriter {
public:
    explicit RuleWriter(std::string* out) : out_(out) {}

    RuleWriter& operator+=(std::string_view piece) {
        size_ += piece.size();
        if (out_ != nullptr) out_->append(piece);
        return *this;
    }

    std::size_t size() const { return size_; }

private:
    std::string* out_;
    std::size_t size_ = 0;
};

// The text that `write` makes, measured first so that nothing past
// `max_bytes` is ever built and the text is allocated once.
template <class Write>
std::optional<std::string> written_within(std::size_t max_bytes, const Write& write) {
    RuleWriter counter(nullptr);
    write(counter);
    if (counter.size() > max_bytes) return std::nullopt;
    std::string text;
    text.reserve(counter.size());
    RuleWriter writer(&text);
    write(writer);
    return text;
}

struct RuleParts {
    std::string by;        // grouping labels
    std::string selector;  // {template="...",template_version="..."}
    std::string_view window;
};

// The use's value of one marker field, over the window, per group.
void write_marker_series(RuleWriter& out, const RuleParts& parts, std::string_view field) {
    out += "max by (";
    out += parts.by;
    out += ") (max_over_time(wendlemarch_use_";
    out += field;
    out += parts.selector;
    out += "[";
    out += parts.window;
    out += "]))";
}

// Every `needle` of `text` replaced by `replacement`, in one pass.
void write_replacing(RuleWriter& out, std::string_view text, std::string_view needle, std::string_view replacement) {
    std::size_t from = 0;
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, from)) {
        out += text.substr(from, at - from);
        out += replacement;
        from = at + needle.size();
    }
    out += text.substr(from);
}

// Every $param.<name> of `expr` joined with that parameter's marker series,
// in one pass from the left.
void write_joining_param_refs(RuleWriter& out, std::string_view expr, const RuleParts& parts) {
    std::size_t from = 0;
    for (std::size_t at = expr.find(kParamPrefix); at != std::string_view::npos; at = expr.find(kParamPrefix, from)) {
        out += expr.substr(from, at - from);
        const std::string_view name = leading_identifier(expr.substr(at + kParamPrefix.size()));
        out += "on (";
        out += parts.by;
        out += ") group_left () ";
        write_marker_series(out, parts, marker_field_name(name));
        from = at + kParamPrefix.size() + name.size();
    }
    out += expr.substr(from);
}

}  // namespace

std::string_view leading_identifier(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && is_identifier_char(text[n])) ++n;
    return text.substr(0, n);
}

std::string marker_field_name(std::string_view name) {
    std::string field;
    field.reserve(name.size() + 4);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c >= 'A' && c <= 'Z') {
            if (i > 0) field += '_';
            field += static_cast<char>(c - 'A' + 'a');
        } else {
            field += c;
        }
    }
    return field;
}

std::vector<std::string_view> find_param_refs(std::string_view text) {
    std::vector<std::string_view> names;
    for (std::size_t at = text.find(kParamPrefix); at != std::string_view::npos;
         at = text.find(kParamPrefix, at + kParamPrefix.size())) {
        names.push_back(leading_identifier(text.substr(at + kParamPrefix.size())));
    }
    return names;
}

std::string promql_quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::optional<std::string> render_alert_rule_within(std::string_view name, std::string_view version,
                                                    const Template& tmpl, const Alert& alert, std::size_t max_bytes) {
    const RuleParts parts{
        by_labels(tmpl),
        "{template=" + promql_quote(name) + ",template_version=" + promql_quote(version) + "}",
        alert.window,
    };
    if (alert.absent && !alert.expr) {
        return written_within(max_bytes, [&](RuleWriter& out) {
            write_marker_series(out, parts, "applied");
            out += "\nunless on (";
            out += parts.by;
            out += ") max_over_time(";
            out += *alert.absent;
            out += "[";
            out += parts.window;
            out += "])";
        });
    }
    const std::string_view expr = alert.expr ? std::string_view(*alert.expr) : std::string_view();
    auto windowed = written_within(max_bytes, [&](RuleWriter& out) { write_replacing(out, expr, kWindow, parts.window); });
    if (!windowed) return std::nullopt;
    auto joined = written_within(max_bytes, [&](RuleWriter& out) { write_joining_param_refs(out, *windowed, parts); });
    if (!joined) return std::nullopt;
    return written_within(max_bytes, [&](RuleWriter& out) {
        out += "(";
        out += unicode::trim(*joined);
        out += ")\n* on (";
        out += parts.by;
        out += ") group_left ()\n";
        write_marker_series(out, parts, "applied");
    });
}

std::string render_alert_rule(std::string_view name, std::string_view version, const Template& tmpl,
                              const Alert& alert) {
    return *render_alert_rule_within(name, version, tmpl, alert, std::numeric_limits<std::size_t>::max());
}

}  // namespace wm::spec
