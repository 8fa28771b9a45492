// Spec documents, and the hand-read bodies of Layer, Route and Template,
// written back into the value tree that the document reader takes.

#include "wm/spec/document_writer.hpp"

#include <type_traits>
#include <variant>

#include "wm/core/kinds.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

namespace {

Json string_map(const std::map<std::string, std::string>& map) {
    Json out = Json::object();
    for (const auto& [key, value] : map) out[key] = value;
    return out;
}

Json string_list(const std::vector<std::string>& list) {
    Json out = Json::array();
    for (const auto& item : list) out.push_back(item);
    return out;
}

// `usableBy` of Route and Template bodies: the reader takes an absent key and
// an empty team list alike.
void put_usable_by(Json& out, const std::vector<std::string>& teams) {
    if (teams.empty()) return;
    Json usable_by = Json::object();
    usable_by["teams"] = string_list(teams);
    out["usableBy"] = std::move(usable_by);
}

// The text of a merge path that reads back into the same segments. A segment
// other than plain letters, digits, '-' and '_' goes between double quotes
// with a backslash before '"' and '\'; every other character stays as it is,
// because the path reader takes whatever follows a backslash literally (an
// escape such as \t would come back as the letter t).
std::string merge_path_text(const KeyPath& path) {
    std::string out;
    for (std::size_t i = 0; i < path.segments.size(); ++i) {
        if (i > 0) out += '.';
        const std::string& segment = path.segments[i];
        bool bare = !segment.empty();
        for (char c : segment) {
            bare = bare && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_');
        }
        if (bare) {
            out += segment;
            continue;
        }
        out += '"';
        for (char c : segment) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out;
}

Json agent_kind_value(AgentKind kind) { return Json(std::string(agent_kind_name(kind))); }

Json instance_to_json_value(const Instance& instance) {
    Json out = Json::object();
    // "present" is what the reader takes for a missing `ensure`.
    if (instance.ensure == Ensure::Absent) out["ensure"] = "absent";
    if (instance.options.is_object() && !instance.options.empty()) out["options"] = instance.options;
    if (!instance.merge.empty()) {
        Json merge = Json::object();
        for (const auto& path : instance.merge) merge[merge_path_text(path)] = "append";
        out["merge"] = std::move(merge);
    }
    if (instance.raw) out["raw"] = *instance.raw;
    if (instance.notes) out["notes"] = *instance.notes;
    return out;
}

}  // namespace

Json instances_to_json_value(const std::map<std::string, Instance>& instances) {
    Json out = Json::object();
    for (const auto& [key, instance] : instances) out[key] = instance_to_json_value(instance);
    return out;
}

Json instances_to_json_value(const std::map<std::string, TemplateInstance>& instances) {
    Json out = Json::object();
    for (const auto& [key, instance] : instances) {
        Json written = instance_to_json_value(instance);
        if (instance.for_each) written["forEach"] = to_json_value(*instance.for_each);
        out[key] = std::move(written);
    }
    return out;
}

Json to_json_value(const Layer& layer) {
    Json out = Json::object();
    out["precedence"] = to_json_value(layer.precedence);
    out["agentKind"] = agent_kind_value(layer.agent_kind);
    if (layer.agent_versions) out["agentVersions"] = layer.agent_versions->text;
    if (!layer.routes.empty()) out["routes"] = string_list(layer.routes);
    // Always written: the reader refuses a layer without a selector.
    out["selector"] = layer.selector.to_json_value();
    if (!layer.tags.empty()) out["tags"] = string_map(layer.tags);
    if (!layer.tags_from_labels.empty()) out["tagsFromLabels"] = string_map(layer.tags_from_labels);
    if (layer.upgrade_to) out["upgradeTo"] = *layer.upgrade_to;
    if (!layer.use_defaults.tags.empty() || !layer.use_defaults.alert_labels.empty())
        out["useDefaults"] = to_json_value(layer.use_defaults);
    if (!layer.uses.empty()) out["uses"] = to_json_value(layer.uses);
    if (!layer.instances.empty()) out["instances"] = instances_to_json_value(layer.instances);
    return out;
}

Json to_json_value(const Route& route) {
    Json out = Json::object();
    out["agentKind"] = agent_kind_value(route.agent_kind);
    put_usable_by(out, route.usable_by);
    // Always written: the reader requires the table, empty or not.
    out["output"] = route.output.is_object() ? route.output : Json::object();
    return out;
}

Json to_json_value(const Template& tmpl) {
    Json out = Json::object();
    out["agentKind"] = agent_kind_value(tmpl.agent_kind);
    put_usable_by(out, tmpl.usable_by);
    if (tmpl.use_tag) out["useTag"] = *tmpl.use_tag;
    if (!tmpl.params.empty()) out["params"] = to_json_value(tmpl.params);
    if (!tmpl.instances.empty()) out["instances"] = instances_to_json_value(tmpl.instances);
    if (!tmpl.alerts.empty()) out["alerts"] = to_json_value(tmpl.alerts);
    return out;
}

Json body_to_json_value(const SpecBody& body) {
    return std::visit(
        [](const auto& record) -> Json {
            using T = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<T, SettingsRecord>) {
                return settings_record_to_json(record);
            } else {
                return to_json_value(record);
            }
        },
        body);
}

Json to_json_value(const SpecDocument& document) {
    Json out = Json::object();
    out["apiVersion"] = std::string(kSpecApiVersion);
    out["kind"] = std::string(spec_kind_name(document.kind));
    out["metadata"] = to_json_value(document.metadata);
    out["spec"] = body_to_json_value(document.body);
    return out;
}

}  // namespace wm::spec
