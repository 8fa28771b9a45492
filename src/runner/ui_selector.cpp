#include "wm/runner/ui_selector.hpp"

#include <cmath>
#include <limits>

#include "wm/core/json.hpp"

namespace wm::runner {

namespace {

std::string entry(std::string_view key, std::string_view text) {
    std::string out(key);
    out += ": ";
    json::append_string_literal(out, text);
    return out;
}

void add_optional(std::vector<std::string>& fields, std::string_view key, const std::optional<std::string>& text) {
    if (text) fields.push_back(entry(key, *text));
}

// The fewest digits that read back to the same double, in plain decimal
// notation, without a point on whole numbers: 0.95, 1, 0.0000001.
std::string threshold_text(double value) {
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    std::string text = json::double_positional_text(value);
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

struct FieldWriter {
    std::vector<std::string>& fields;

    void operator()(const RoleSelector& s) const {
        add_optional(fields, "role", s.role);
        add_optional(fields, "name", s.name);
    }
    void operator()(const TextSelector& s) const { fields.push_back(entry("text", s.text)); }
    void operator()(const CssSelector& s) const { fields.push_back(entry("css", s.css)); }
    void operator()(const XPathSelector& s) const { fields.push_back(entry("xpath", s.xpath)); }
    void operator()(const PierceSelector& s) const { fields.push_back(entry("pierce", s.pierce)); }
    void operator()(const DesktopSelector& s) const {
        add_optional(fields, "role", s.role);
        add_optional(fields, "name", s.name);
        add_optional(fields, "text", s.text);
        add_optional(fields, "automationId", s.automation_id);
        add_optional(fields, "className", s.class_name);
        add_optional(fields, "ocr", s.ocr);
        add_optional(fields, "window", s.window);
        if (s.within) fields.push_back("within: " + UiSelector(*s.within).fmt_display());
        if (s.exact) fields.emplace_back("exact: true");
    }
    void operator()(const ScopedSelector& s) const {
        if (s.base) std::visit(*this, s.base->value);
        add_optional(fields, "frame", s.frame);
        if (s.within) fields.push_back("within: " + s.within->fmt_display());
        if (s.exact) fields.emplace_back("exact: true");
    }
    void operator()(const ImageSelector& s) const {
        fields.push_back(entry("image", s.image));
        if (std::fabs(s.threshold - ImageSelector::kDefaultThreshold) > std::numeric_limits<double>::epsilon())
            fields.push_back("threshold: " + threshold_text(s.threshold));
    }
};

}  // namespace

std::vector<std::string> UiSelector::literal_fields() const {
    std::vector<std::string> fields;
    std::visit(FieldWriter{fields}, value);
    return fields;
}

std::string UiSelector::fmt_display() const {
    const std::vector<std::string> fields = literal_fields();
    std::string out = "{ ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ", ";
        out += fields[i];
    }
    out += " }";
    return out;
}

}  // namespace wm::runner
