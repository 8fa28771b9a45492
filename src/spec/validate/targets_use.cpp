// Target-set uses in template parameter values and their format texts.

#include "wm/spec/targets_use.hpp"

#include <nlohmann/json.hpp>

#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"

namespace wm::spec {

namespace {

constexpr std::size_t kMaxFieldNameBytes = 63;

Error refusal(std::string message) { return Error(std::move(message)); }

// [a-z][a-z0-9_]*, 1 to 63 bytes.
bool is_field_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxFieldNameBytes) return false;
    if (name.front() < 'a' || name.front() > 'z') return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// A string, or { label = "<string>" } and nothing else.
std::optional<WhereCondition> read_condition(const std::string& attribute, const Json& value) {
    if (value.is_string()) return WhereCondition{attribute, false, value.get<std::string>()};
    if (value.is_object() && value.size() == 1) {
        auto label = value.find("label");
        if (label != value.end() && label->is_string()) return WhereCondition{attribute, true, label->get<std::string>()};
    }
    return std::nullopt;
}

}  // namespace

std::optional<Expected<TargetsUse>> read_targets_use(const Json& value) {
    if (!value.is_object() || !value.contains("targets")) return std::nullopt;
    for (const auto& [key, _] : value.items()) {
        if (key != "targets" && key != "where" && key != "format") {
            return refusal("unknown key " + quoted(key) + " (targets, where, format)");
        }
    }
    TargetsUse use;
    const Json& targets = value.at("targets");
    if (!targets.is_string() || !is_valid_object_name(SpecKind::Targets, targets.get_ref<const std::string&>())) {
        return refusal("targets names a target set");
    }
    use.targets = targets.get<std::string>();

    if (auto where = value.find("where"); where != value.end()) {
        if (!where->is_object()) return refusal("where is a table of attribute = value");
        for (const auto& [attribute, condition_value] : where->items()) {
            auto condition = read_condition(attribute, condition_value);
            if (!condition) {
                return refusal("where." + attribute + " is a string or { label = \"<key>\" }");
            }
            use.where.push_back(std::move(*condition));
        }
    }

    std::string_view format_text = "{address}";
    if (auto format = value.find("format"); format != value.end()) {
        if (!format->is_string()) return refusal("format is a string");
        format_text = format->get_ref<const std::string&>();
    }
    auto format = parse_format_template(format_text);
    if (!format) return Expected<TargetsUse>(format.error());
    use.format = std::move(*format);
    return Expected<TargetsUse>(std::move(use));
}

Expected<FormatTemplate> parse_format_template(std::string_view text) {
    FormatTemplate format;
    std::string literal;
    bool has_field = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const bool doubled = i + 1 < text.size() && text[i + 1] == c;
        if ((c == '{' || c == '}') && doubled) {
            literal += c;
            i += 2;
            continue;
        }
        if (c == '}') return refusal("format " + quoted(text) + ": a single } (write }})");
        if (c != '{') {
            literal += c;
            ++i;
            continue;
        }
        const std::size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos) return refusal("format " + quoted(text) + ": unterminated {");
        const std::string_view name = text.substr(i + 1, close - i - 1);
        if (!is_field_name(name)) {
            return refusal("format " + quoted(text) + ": {" + std::string(name) + "} is not a field");
        }
        if (!literal.empty()) format.segments.push_back({false, std::move(literal)});
        literal.clear();
        format.segments.push_back({true, std::string(name)});
        has_field = true;
        i = close + 1;
    }
    if (!literal.empty()) format.segments.push_back({false, std::move(literal)});
    if (!has_field) return refusal("format " + quoted(text) + " names no field");
    return format;
}

}  // namespace wm::spec
