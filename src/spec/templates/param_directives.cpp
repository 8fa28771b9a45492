// Recognising the directives in template instance options and checking that
// each can be resolved within its template.

#include "wm/spec/param_directives.hpp"

#include <initializer_list>

#include <nlohmann/json.hpp>

#include "wm/core/quoted.hpp"

namespace wm::spec {

namespace {

bool keys_within(const Json& table, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, _] : table.items()) {
        bool known = false;
        for (std::string_view name : allowed) known = known || key == name;
        if (!known) return false;
    }
    return true;
}

// The value of the table's only key when that key is `key`.
const Json* sole_member(const Json& table, std::string_view key) {
    if (table.size() != 1 || table.begin().key() != key) return nullptr;
    return &*table.begin();
}

bool is_vector_or_logstash(AgentKind kind) { return kind == AgentKind::Vector || kind == AgentKind::Logstash; }

// The message of a directive that its template cannot resolve, if any.
std::optional<std::string> directive_problem(const ParamDirective& directive, const InstanceReferenceContext& context) {
    const std::string key(context.key);
    if (const auto* param = std::get_if<ParamValueDirective>(&directive)) {
        if (!context.tmpl.params.contains(param->param)) return key + ": no parameter " + quoted(param->param);
        return std::nullopt;
    }
    if (std::holds_alternative<EachItemDirective>(directive)) {
        if (!context.instance.for_each) return key + ": { each = true } needs forEach";
        return std::nullopt;
    }
    if (const auto* component = std::get_if<ComponentDirective>(&directive)) {
        if (!is_vector_or_logstash(context.tmpl.agent_kind)) {
            return key + ": component references are for vector and logstash templates";
        }
        auto named = context.tmpl.instances.find(component->instance);
        if (named == context.tmpl.instances.end() || named->second.for_each) {
            return key + ": component " + quoted(component->instance) +
                   " is no instance of the template without forEach";
        }
        return std::nullopt;
    }
    if (!context.telegraf) return key + ": tagKeys is for telegraf templates";
    return std::nullopt;
}

}  // namespace

std::optional<ParamDirective> read_param_directive(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    std::optional<std::string> format;
    if (auto it = value.find("format"); it != value.end() && it->is_string()) format = it->get<std::string>();

    if (auto param = value.find("param");
        param != value.end() && param->is_string() && keys_within(value, {"param", "format"})) {
        return ParamValueDirective{param->get<std::string>(), std::move(format)};
    }
    if (auto each = value.find("each");
        each != value.end() && each->is_boolean() && each->get<bool>() && keys_within(value, {"each", "format"})) {
        return EachItemDirective{std::move(format)};
    }
    if (const Json* component = sole_member(value, "component"); component && component->is_string()) {
        return ComponentDirective{component->get<std::string>()};
    }
    if (const Json* tag_keys = sole_member(value, "tagKeys"); tag_keys && tag_keys->is_array()) {
        TagKeysDirective directive;
        for (const Json& element : *tag_keys) {
            if (element.is_string()) directive.keys.push_back(element.get<std::string>());
        }
        return directive;
    }
    return std::nullopt;
}

void check_instance_references(const Json& value, InstanceReferenceContext& context) {
    if (auto directive = read_param_directive(value)) {
        if (auto problem = directive_problem(*directive, context)) context.messages.push_back(std::move(*problem));
        return;
    }
    if (value.is_array() || value.is_object()) {
        for (const Json& element : value) check_instance_references(element, context);
    }
}

}  // namespace wm::spec
