// Label selectors: the model, the table form reader, matching and the JSON writer.
#include "wm/core/selector.hpp"

#include <nlohmann/json.hpp>

#include "wm/core/quoted.hpp"

namespace wm {

namespace {

constexpr std::string_view kHostNameKey = "host.name";

constexpr std::pair<SelectorOperator, std::string_view> kOperatorNames[] = {
    {SelectorOperator::In, "In"},
    {SelectorOperator::NotIn, "NotIn"},
    {SelectorOperator::Exists, "Exists"},
    {SelectorOperator::DoesNotExist, "DoesNotExist"},
    {SelectorOperator::Glob, "Glob"},
    {SelectorOperator::NotGlob, "NotGlob"},
    {SelectorOperator::Gt, "Gt"},
    {SelectorOperator::Lt, "Lt"},
};

bool is_key_edge(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool ascii_case_blind_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Label value equality: exact bytes, or ASCII case-blind under host.name.
bool values_equal(std::string_view key, std::string_view a, std::string_view b) {
    return key == kHostNameKey ? ascii_case_blind_equal(a, b) : a == b;
}

// The digits without leading zeros, and whether the number is below zero.
std::pair<std::string_view, bool> magnitude_of(std::string_view text) {
    bool minus = false;
    if (!text.empty() && text.front() == '-') {
        minus = true;
        text.remove_prefix(1);
    }
    while (!text.empty() && text.front() == '0') text.remove_prefix(1);
    return {text, minus && !text.empty()};
}

}  // namespace

std::string_view selector_operator_name(SelectorOperator op) {
    for (const auto& [o, name] : kOperatorNames) {
        if (o == op) return name;
    }
    return {};
}

Result<void> check_label_key(std::string_view key) {
    bool ok = !key.empty() && key.size() <= 128 && is_key_edge(key.front()) && is_key_edge(key.back());
    for (std::size_t i = 0; ok && i < key.size(); ++i) {
        const char c = key[i];
        ok = is_key_edge(c) || c == '-' || c == '.' || c == '/' || c == '_';
    }
    if (!ok) return fail("invalid label key " + wm::quoted(key));
    return {};
}

bool is_integer_text(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::strong_ordering compare_integer_texts(std::string_view a, std::string_view b) {
    const auto [ma, negative_a] = magnitude_of(a);
    const auto [mb, negative_b] = magnitude_of(b);
    std::strong_ordering magnitude = ma.size() <=> mb.size();
    if (magnitude == 0) magnitude = ma.compare(mb) <=> 0;
    if (negative_a && negative_b) return 0 <=> magnitude;
    if (negative_a) return std::strong_ordering::less;
    if (negative_b) return std::strong_ordering::greater;
    return magnitude;
}

Result<SelectorRequirement> SelectorRequirement::make(std::string key, std::string_view op,
                                                      std::vector<std::string> values) {
    std::optional<SelectorOperator> found;
    for (const auto& [o, name] : kOperatorNames) {
        if (name == op) found = o;
    }
    if (!found) return fail("unknown operator " + wm::quoted(op));

    SelectorRequirement req;
    req.op_ = *found;
    const std::string name(op);
    switch (*found) {
        case SelectorOperator::In:
        case SelectorOperator::NotIn:
            if (values.empty()) return fail("operator " + name + " needs at least one value");
            break;
        case SelectorOperator::Glob:
        case SelectorOperator::NotGlob:
            if (values.empty()) return fail("operator " + name + " needs at least one value");
            for (const std::string& pattern : values) {
                Result<Glob> glob = Glob::compile(pattern);
                if (!glob) return fail("glob " + wm::quoted(pattern) + ": " + glob.error());
                req.globs_.push_back(std::move(glob).value());
            }
            break;
        case SelectorOperator::Exists:
        case SelectorOperator::DoesNotExist:
            if (!values.empty()) return fail("operator " + name + " takes no values");
            break;
        case SelectorOperator::Gt:
        case SelectorOperator::Lt:
            if (values.size() != 1 || !is_integer_text(values.front())) {
                return fail("operator " + name + " needs exactly one integer value");
            }
            break;
    }
    if (Result<void> checked = check_label_key(key); !checked) return fail(checked.error());
    req.key_ = std::move(key);
    req.values_ = std::move(values);
    return req;
}

bool SelectorRequirement::matches_value(const std::string* value) const {
    const bool fold = key_ == kHostNameKey;
    switch (op_) {
        case SelectorOperator::In:
        case SelectorOperator::NotIn: {
            const bool negate = op_ == SelectorOperator::NotIn;
            if (value == nullptr) return negate;
            for (const std::string& v : values_) {
                if (values_equal(key_, v, *value)) return !negate;
            }
            return negate;
        }
        case SelectorOperator::Exists:
            return value != nullptr;
        case SelectorOperator::DoesNotExist:
            return value == nullptr;
        case SelectorOperator::Glob:
        case SelectorOperator::NotGlob: {
            const bool negate = op_ == SelectorOperator::NotGlob;
            if (value == nullptr) return negate;
            for (const Glob& glob : globs_) {
                if (glob.matches(*value, fold)) return !negate;
            }
            return negate;
        }
        case SelectorOperator::Gt:
        case SelectorOperator::Lt: {
            if (value == nullptr || !is_integer_text(*value)) return false;
            const std::strong_ordering order = compare_integer_texts(*value, values_.front());
            return op_ == SelectorOperator::Gt ? order > 0 : order < 0;
        }
    }
    return false;
}

bool SelectorRequirement::matches(const LabelMap& labels) const {
    auto it = labels.find(key_);
    return matches_value(it == labels.end() ? nullptr : &it->second);
}

bool LabelSelector::matches_lookup(const std::function<const std::string*(const std::string&)>& lookup) const {
    for (const auto& [key, wanted] : match_labels) {
        const std::string* value = lookup(key);
        if (value == nullptr || !values_equal(key, wanted, *value)) return false;
    }
    for (const SelectorRequirement& req : match_expressions) {
        if (!req.matches_value(lookup(req.key()))) return false;
    }
    return true;
}

bool LabelSelector::matches(const LabelMap& labels) const {
    return matches_lookup([&labels](const std::string& key) -> const std::string* {
        auto it = labels.find(key);
        return it == labels.end() ? nullptr : &it->second;
    });
}

namespace {

Result<SelectorRequirement> read_expression(const Json& item) {
    if (!item.is_object()) return fail("expression must be a table");
    for (const auto& [name, member] : item.items()) {
        if (name != "key" && name != "operator" && name != "values") {
            return fail("unknown expression field " + wm::quoted(name));
        }
    }
    auto key = item.find("key");
    if (key == item.end() || !key->is_string()) return fail("expression needs key");
    auto op = item.find("operator");
    if (op == item.end() || !op->is_string()) return fail("expression needs operator");

    std::vector<std::string> values;
    if (auto found = item.find("values"); found != item.end()) {
        if (!found->is_array()) return fail("values must be an array");
        for (const Json& v : *found) {
            if (v.is_string()) {
                values.push_back(v.get<std::string>());
            } else if (v.is_number_unsigned()) {
                values.push_back(std::to_string(v.get<std::uint64_t>()));
            } else if (v.is_number_integer()) {
                values.push_back(std::to_string(v.get<std::int64_t>()));
            } else {
                return fail("values must be strings");
            }
        }
    }
    return SelectorRequirement::make(key->get<std::string>(), op->get_ref<const std::string&>(),
                                     std::move(values));
}

}  // namespace

Result<LabelSelector> LabelSelector::from_value(const Json& value) {
    if (!value.is_object()) return fail("selector must be a table");
    LabelSelector selector;
    for (const auto& [name, member] : value.items()) {
        if (name == "matchExpressions") {
            if (!member.is_array()) return fail("matchExpressions must be an array");
            for (const Json& item : member) {
                Result<SelectorRequirement> req = read_expression(item);
                if (!req) return fail(req.error());
                selector.match_expressions.push_back(std::move(req).value());
            }
        } else if (name == "matchLabels") {
            if (!member.is_object()) return fail("matchLabels must be a table");
            for (const auto& [key, label] : member.items()) {
                if (Result<void> checked = check_label_key(key); !checked) return fail(checked.error());
                if (!label.is_string()) return fail("matchLabels." + key + " must be a string");
                selector.match_labels[key] = label.get<std::string>();
            }
        } else {
            return fail("unknown selector field " + wm::quoted(name));
        }
    }
    return selector;
}

Json LabelSelector::to_json_value() const {
    Json out = Json::object();
    if (!match_labels.empty()) {
        Json labels = Json::object();
        for (const auto& [key, value] : match_labels) labels[key] = value;
        out["matchLabels"] = std::move(labels);
    }
    if (!match_expressions.empty()) {
        Json list = Json::array();
        for (const SelectorRequirement& req : match_expressions) {
            Json item = Json::object();
            item["key"] = req.key();
            item["operator"] = std::string(selector_operator_name(req.op()));
            if (!req.values().empty()) item["values"] = req.values();
            list.push_back(std::move(item));
        }
        out["matchExpressions"] = std::move(list);
    }
    return out;
}

}  // namespace wm
