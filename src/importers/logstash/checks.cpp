// Checks over a parsed configuration: what the grammar lets through but the
// pipeline would refuse to load.

#include "checks.hpp"

#include <string>
#include <variant>

namespace wm::importers::logstash {

namespace {

template <class T>
bool same_entries(const std::vector<T>& a, const std::vector<T>& b, bool (*equal)(const T&, const T&)) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!equal(a[i], b[i])) return false;
    }
    return true;
}

bool strings_equal(const LsclString& a, const LsclString& b) { return a.quote == b.quote && a.content == b.content; }

bool keys_equal(const LsclHashKey& a, const LsclHashKey& b) {
    if (a.index() != b.index()) return false;
    if (auto* s = std::get_if<LsclString>(&a)) return strings_equal(*s, std::get<LsclString>(b));
    if (auto* n = std::get_if<LsclNumber>(&a)) return n->text == std::get<LsclNumber>(b).text;
    return std::get<LsclBareword>(a).text == std::get<LsclBareword>(b).text;
}

bool entries_equal(const LsclHashEntry& a, const LsclHashEntry& b) {
    return keys_equal(a.key, b.key) && lscl_values_equal(a.value, b.value);
}

bool settings_equal(const LsclSetting& a, const LsclSetting& b) {
    return a.name == b.name && a.offset == b.offset && lscl_values_equal(a.value, b.value);
}

bool values_equal(const LsclValue& a, const LsclValue& b) { return lscl_values_equal(a, b); }

// The text a hash key is compared by: string keys keep their quotes, so "ab"
// and ab are different keys.
std::string hash_key_text(const LsclHashKey& key) {
    if (auto* s = std::get_if<LsclString>(&key)) return s->quote + s->content + s->quote;
    if (auto* n = std::get_if<LsclNumber>(&key)) return n->text;
    return std::get<LsclBareword>(key).text;
}

LsclParseError fail(const LsclCheckContext& context, std::size_t position, std::string message) {
    return lscl_error_at(context.text, position, std::move(message));
}

// The id of a plugin for the duplicate check, when it has exactly one id
// setting with a word, number or string value.
std::optional<std::string> plugin_id(const LsclCheckContext& context, const LsclPlugin& plugin) {
    const LsclSetting* id = nullptr;
    for (const LsclSetting& setting : plugin.settings) {
        if (setting.name != "id") continue;
        if (id != nullptr) return std::nullopt;
        id = &setting;
    }
    if (id == nullptr) return std::nullopt;
    const auto& node = id->value.node;
    if (auto* word = std::get_if<LsclBareword>(&node)) return word->text;
    if (auto* number = std::get_if<LsclNumber>(&node)) return number->text;
    if (auto* string = std::get_if<LsclString>(&node)) return unescape_lscl_string(*string, context.support_escapes);
    return std::nullopt;
}

LsclCheckResult check_operand_number(LsclCheckContext& context, const LsclRvalue& operand) {
    if (operand.kind != LsclRvalueKind::Number) return std::nullopt;
    return check_lscl_number(context, operand.number, operand.offset);
}

}  // namespace

bool lscl_values_equal(const LsclValue& a, const LsclValue& b) {
    if (a.node.index() != b.node.index()) return false;
    return std::visit(
        [&](const auto& left) -> bool {
            using T = std::decay_t<decltype(left)>;
            const T& right = std::get<T>(b.node);
            if constexpr (std::is_same_v<T, LsclPlugin>) {
                return left.name == right.name && left.offset == right.offset &&
                       same_entries(left.settings, right.settings, &settings_equal);
            } else if constexpr (std::is_same_v<T, LsclString>) {
                return strings_equal(left, right);
            } else if constexpr (std::is_same_v<T, LsclArray>) {
                return same_entries(left.elements, right.elements, &values_equal);
            } else if constexpr (std::is_same_v<T, LsclHash>) {
                return same_entries(left.entries, right.entries, &entries_equal);
            } else {
                return left.text == right.text;  // bareword, number
            }
        },
        a.node);
}

std::vector<const LsclSetting*> collect_codec_settings(const LsclPlugin& plugin) {
    std::vector<const LsclSetting*> codecs;
    for (const LsclSetting& setting : plugin.settings) {
        if (setting.name == "codec") codecs.push_back(&setting);
    }
    return codecs;
}

LsclCheckResult check_lscl_items(LsclCheckContext& context, const std::vector<LsclItem>& items,
                                 LsclSectionKind kind) {
    for (const LsclItem& item : items) {
        if (auto* branch = std::get_if<LsclBranch>(&item.node)) {
            for (const LsclClause& clause : branch->clauses) {
                if (auto found = context.conditions.find(clause.condition_offset); found != context.conditions.end()) {
                    if (auto failure = check_lscl_condition(context, found->second)) return failure;
                }
                if (auto failure = check_lscl_items(context, clause.items, kind)) return failure;
            }
            if (branch->else_items) {
                if (auto failure = check_lscl_items(context, *branch->else_items, kind)) return failure;
            }
            continue;
        }
        const auto& plugin = std::get<LsclPlugin>(item.node);
        if (auto failure = check_lscl_plugin(context, plugin, kind)) return failure;
        if (auto id = plugin_id(context, plugin)) {
            if (!context.ids.insert(*id).second) {
                return fail(context, plugin.offset, "Config has duplicate Ids: " + *id);
            }
        }
    }
    return std::nullopt;
}

LsclCheckResult check_lscl_plugin(LsclCheckContext& context, const LsclPlugin& plugin,
                                  std::optional<LsclSectionKind> kind) {
    if (!plugin.name.empty() && (plugin.name.front() == '"' || plugin.name.front() == '\'')) {
        return fail(context, plugin.offset, "Couldn't find any plugin named " + plugin.name);
    }
    if (kind == LsclSectionKind::Input || kind == LsclSectionKind::Output) {
        auto codecs = collect_codec_settings(plugin);
        for (std::size_t i = 1; i < codecs.size(); ++i) {
            if (!lscl_values_equal(codecs[0]->value, codecs[i]->value)) {
                return fail(context, codecs[1]->offset,
                            "Multiple codec blocks found for the " + std::string(lscl_section_name(*kind)) +
                                " plugin " + plugin.name);
            }
        }
    }
    for (const LsclSetting& setting : plugin.settings) {
        if (auto failure = check_lscl_value(context, setting.value, setting.offset)) return failure;
    }
    return std::nullopt;
}

LsclCheckResult check_lscl_value(LsclCheckContext& context, const LsclValue& value, std::size_t position) {
    if (auto* plugin = std::get_if<LsclPlugin>(&value.node)) return check_lscl_plugin(context, *plugin, std::nullopt);
    if (auto* number = std::get_if<LsclNumber>(&value.node)) return check_lscl_number(context, number->text, position);
    if (auto* array = std::get_if<LsclArray>(&value.node)) {
        for (const LsclValue& element : array->elements) {
            if (auto failure = check_lscl_value(context, element, position)) return failure;
        }
        return std::nullopt;
    }
    if (auto* hash = std::get_if<LsclHash>(&value.node)) {
        std::unordered_set<std::string> keys;
        for (const LsclHashEntry& entry : hash->entries) {
            std::string key = hash_key_text(entry.key);
            if (!keys.insert(key).second) {
                return fail(context, position, "Duplicate keys found in your configuration: [" + key + "]");
            }
            if (auto* number = std::get_if<LsclNumber>(&entry.key)) {
                if (auto failure = check_lscl_number(context, number->text, position)) return failure;
            }
            if (auto failure = check_lscl_value(context, entry.value, position)) return failure;
        }
    }
    return std::nullopt;
}

LsclCheckResult check_lscl_condition(LsclCheckContext& context, const LsclCondition& condition) {
    if (condition.operators.size() >= 2) {
        for (std::string_view op : condition.operators) {
            if (op == "nand" || op == "xor") {
                return fail(context, condition.offset,
                            "Unexpected operator " + std::string(op) +
                                ": xor and nand cannot be combined with another boolean operator without "
                                "parentheses");
            }
        }
    }
    for (const LsclExpression& expression : condition.expressions) {
        switch (expression.kind) {
            case LsclExpressionKind::Group:
            case LsclExpressionKind::NotGroup:
                if (auto failure = check_lscl_condition(context, *expression.group)) return failure;
                break;
            case LsclExpressionKind::NotSelector:
                break;
            case LsclExpressionKind::Membership:
            case LsclExpressionKind::Comparison:
                if (auto failure = check_operand_number(context, expression.left)) return failure;
                if (auto failure = check_operand_number(context, expression.right)) return failure;
                break;
            case LsclExpressionKind::RegexMatch: {
                if (auto failure = check_operand_number(context, expression.left)) return failure;
                const char* what = nullptr;
                switch (expression.left.kind) {
                    case LsclRvalueKind::Array: what = "an array"; break;
                    case LsclRvalueKind::MethodCall: what = "a method call"; break;
                    case LsclRvalueKind::Regexp: what = "a regexp"; break;
                    default: break;
                }
                if (what != nullptr) return fail(context, condition.offset, std::string("Expected a selector, not ") + what);
                break;
            }
            case LsclExpressionKind::Value:
                if (auto failure = check_operand_number(context, expression.left)) return failure;
                break;
        }
    }
    return std::nullopt;
}

LsclCheckResult check_lscl_number(LsclCheckContext& context, std::string_view number, std::size_t position) {
    std::string_view rest = number;
    while (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
    bool valid = true;
    if (std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
        valid = dot + 1 < rest.size();
    } else if (rest.size() >= 2 && rest.front() == '0') {
        valid = rest.find_first_not_of("01234567") == std::string_view::npos;
    }
    if (valid) return std::nullopt;
    return fail(context, position, "invalid number " + std::string(number));
}

}  // namespace wm::importers::logstash
