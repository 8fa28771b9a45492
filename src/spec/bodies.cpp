// Hand-read bodies of Layer, Route and Template documents.

#include <array>
#include <limits>
#include <utility>

#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/segments.hpp"
#include "wm/spec/bodies.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

namespace {

constexpr std::array<std::string_view, 11> kLayerKeys = {
    "precedence", "agentKind", "agentVersions", "routes",  "selector", "tags",
    "tagsFromLabels", "upgradeTo", "useDefaults", "uses", "instances",
};
constexpr std::array<std::string_view, 3> kRouteKeys = {"agentKind", "usableBy", "output"};
constexpr std::array<std::string_view, 6> kTemplateKeys = {"agentKind", "usableBy", "useTag",
                                                           "params",    "instances", "alerts"};
constexpr std::array<std::string_view, 1> kUsableByKeys = {"teams"};

// Reads `value` as T with the typed reader; a failure is "{prefix}{text}".
template <class T>
Result<T> read_typed(const Json& value, const std::string& prefix) {
    auto read = read_value<T>(value);
    if (!read) return fail(prefix + read.error().message());
    return std::move(*read);
}

// Teams of `usableBy`: none when absent; a table holding only `teams`.
Result<std::vector<std::string>> read_usable_by(const Json& body) {
    const Json* usable_by = json::member(body, "usableBy");
    if (usable_by == nullptr) return std::vector<std::string>{};
    auto checked = check_table_keys(*usable_by, kUsableByKeys);
    if (!checked) return fail(checked.error());
    const Json* teams = json::member(*usable_by, "teams");
    if (teams == nullptr) return std::vector<std::string>{};
    return read_typed<std::vector<std::string>>(*teams, "usableBy.teams: ");
}

bool is_lower_snake(const std::string& piece) {
    if (piece.empty()) return false;
    for (char c : piece) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

std::map<std::string, std::string> merged(const std::map<std::string, std::string>& defaults,
                                          const std::map<std::string, std::string>& own) {
    auto out = defaults;
    for (const auto& [key, value] : own) out[key] = value;
    return out;
}

}  // namespace

Result<AgentKind> read_agent_kind(const Json& body) {
    const Json* value = json::member(body, "agentKind");
    if (value == nullptr || !value->is_string()) return fail("missing agentKind");
    const auto& text = value->get_ref<const std::string&>();
    auto kind = agent_kind_from_name(text);
    if (!kind) return fail("unknown AgentKind " + quoted(text));
    if (*kind == AgentKind::WendlemarchAgent)
        return fail("agentKind wendlemarch-agent is configured by Test, Monitor and Usage objects");
    return *kind;
}

Result<Layer> read_layer(const Json& body) {
    auto checked = check_table_keys(body, kLayerKeys);
    if (!checked) return fail(checked.error());
    Layer layer;

    // A whole number in the signed 64-bit range; floats never count.
    const Json* precedence = json::member(body, "precedence");
    if (precedence == nullptr || !precedence->is_number_integer())
        return fail("missing or non-integer precedence");
    if (precedence->is_number_unsigned()) {
        auto n = precedence->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return fail("missing or non-integer precedence");
        layer.precedence = static_cast<std::int64_t>(n);
    } else {
        layer.precedence = precedence->get<std::int64_t>();
    }

    auto kind = read_agent_kind(body);
    if (!kind) return fail(kind.error());
    layer.agent_kind = *kind;

    if (const Json* versions = json::member(body, "agentVersions")) {
        if (!versions->is_string()) return fail("agentVersions must be a string");
        const auto& text = versions->get_ref<const std::string&>();
        auto requirement = VersionReq::parse(text);
        if (!requirement) return fail("agentVersions " + quoted(text) + ": " + requirement.error());
        layer.agent_versions = AgentVersions{text, std::move(*requirement)};
    }

    const Json* selector = json::member(body, "selector");
    if (selector == nullptr) return fail("missing selector (use selector = {} for every host)");
    auto parsed = LabelSelector::from_value(*selector);
    if (!parsed) return fail("selector: " + parsed.error());
    layer.selector = std::move(*parsed);

    if (const Json* tags = json::member(body, "tags")) {
        if (!tags->is_object()) return fail("tags must be a table");
        for (const auto& [key, value] : tags->items()) {
            if (!value.is_string()) return fail("tags." + key + " must be a string");
            layer.tags.emplace(key, value.get<std::string>());
        }
    }

    if (const Json* from_labels = json::member(body, "tagsFromLabels")) {
        auto read = read_value<std::map<std::string, std::string>>(*from_labels);
        if (!read) return fail("tagsFromLabels: " + read.error().message() + " (a table of tag name = label key)");
        layer.tags_from_labels = std::move(*read);
    }
    for (const auto& [key, _] : layer.tags_from_labels) {
        if (layer.tags.contains(key)) return fail("tag " + key + " is both in tags and tagsFromLabels");
    }

    if (const Json* upgrade = json::member(body, "upgradeTo")) {
        if (!upgrade->is_string()) return fail("upgradeTo must be a string");
        if (layer.agent_kind != AgentKind::ElasticAgent) return fail("upgradeTo is for elastic-agent layers");
        const auto& text = upgrade->get_ref<const std::string&>();
        if (!Version::parse(text)) return fail("upgradeTo " + quoted(text) + " is not a version like 9.5.6");
        layer.upgrade_to = text;
    }

    if (const Json* defaults = json::member(body, "useDefaults")) {
        auto read = read_typed<UseDefaults>(*defaults, "useDefaults: ");
        if (!read) return fail(read.error());
        layer.use_defaults = std::move(*read);
    }
    if (const Json* uses = json::member(body, "uses")) {
        auto read = read_typed<std::map<std::string, Use>>(*uses, "uses: ");
        if (!read) return fail(read.error());
        layer.uses = std::move(*read);
    }
    if (const Json* routes = json::member(body, "routes")) {
        auto read = read_typed<std::vector<std::string>>(*routes, "routes: ");
        if (!read) return fail(read.error());
        layer.routes = std::move(*read);
    }

    auto instances = read_layer_instances(json::member(body, "instances"));
    if (!instances) return fail(instances.error());
    layer.instances = std::move(*instances);
    return layer;
}

Result<Route> read_route(const Json& body) {
    auto checked = check_table_keys(body, kRouteKeys);
    if (!checked) return fail(checked.error());
    Route route;
    auto kind = read_agent_kind(body);
    if (!kind) return fail(kind.error());
    route.agent_kind = *kind;
    auto teams = read_usable_by(body);
    if (!teams) return fail(teams.error());
    route.usable_by = std::move(*teams);
    const Json* output = json::member(body, "output");
    if (output == nullptr || !output->is_object()) return fail("route needs an [spec.output] table");
    route.output = *output;
    return route;
}

Result<Template> read_template(const Json& body) {
    auto checked = check_table_keys(body, kTemplateKeys);
    if (!checked) return fail(checked.error());
    Template tmpl;
    auto kind = read_agent_kind(body);
    if (!kind) return fail(kind.error());
    tmpl.agent_kind = *kind;

    if (const Json* use_tag = json::member(body, "useTag")) {
        if (!use_tag->is_string()) return fail("useTag must be a string");
        tmpl.use_tag = use_tag->get<std::string>();
    }
    if (const Json* params = json::member(body, "params")) {
        auto read = read_typed<std::map<std::string, Param>>(*params, "params: ");
        if (!read) return fail(read.error());
        tmpl.params = std::move(*read);
    }
    if (const Json* alerts = json::member(body, "alerts")) {
        auto read = read_typed<std::map<std::string, Alert>>(*alerts, "alerts: ");
        if (!read) return fail(read.error());
        tmpl.alerts = std::move(*read);
    }
    auto teams = read_usable_by(body);
    if (!teams) return fail(teams.error());
    tmpl.usable_by = std::move(*teams);

    auto instances = read_template_instances(json::member(body, "instances"));
    if (!instances) return fail(instances.error());
    tmpl.instances = std::move(*instances);
    return tmpl;
}

std::map<std::string, std::string> merge_use_tags(const Use& use, const UseDefaults& defaults) {
    return merged(defaults.tags, use.tags);
}

std::map<std::string, std::string> merge_use_alert_labels(const Use& use, const UseDefaults& defaults) {
    return merged(defaults.alert_labels, use.alert_labels);
}

std::optional<std::string> output_plugin_name(const Route& route) {
    if (!route.output.is_object()) return std::nullopt;
    auto it = route.output.find("plugin");
    if (it == route.output.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool output_has_unknown_key(const Json& output) {
    if (!output.is_object()) return false;
    for (const auto& [key, _] : output.items()) {
        if (key != "plugin" && key != "options") return true;
    }
    return false;
}

std::vector<std::string> split_on_dots(std::string_view text) {
    auto pieces = split_into_segments(text, '.');
    return {pieces.begin(), pieces.end()};
}

bool is_section_dot_plugin(std::vector<std::string> pieces) {
    if (pieces.size() < 2) return false;
    auto it = std::as_const(pieces).begin();
    return all_segments_lower_snake(it, std::as_const(pieces).end());
}

bool all_segments_lower_snake(std::vector<std::string>::const_iterator& it,
                              std::vector<std::string>::const_iterator end) {
    while (it != end) {
        bool ok = is_lower_snake(*it);
        ++it;
        if (!ok) return false;
    }
    return true;
}

}  // namespace wm::spec
