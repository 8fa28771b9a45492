#pragma once
// The bodies of Layer, Route and Template documents, read by hand because
// their rules go beyond a typed record, with their instance tables, and the
// small operations that the validator and the template checks apply to them.
// Every reader returns the body or one failure text; nothing partial.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "wm/core/json_fwd.hpp"
#include "wm/core/key_path.hpp"
#include "wm/core/kinds.hpp"
#include "wm/core/result.hpp"
#include "wm/core/selector.hpp"
#include "wm/spec/params.hpp"
#include "wm/spec/semver.hpp"
#include "wm/spec/template_records.hpp"

namespace wm::spec {

// --- instances -----------------------------------------------------------------------

enum class Ensure { Present, Absent };

// Key paths ordered by their segments.
struct KeyPathLess {
    bool operator()(const KeyPath& a, const KeyPath& b) const { return a.segments < b.segments; }
};
using MergePaths = std::set<KeyPath, KeyPathLess>;

// One plugin instance of a layer (or the common part of a template instance).
struct Instance {
    Ensure ensure = Ensure::Present;
    Json options = Json::object();  // the plugin's options, kept as written
    MergePaths merge;               // paths whose lists are appended to, not replaced
    std::optional<std::string> raw;  // configuration in the agent's own syntax
    std::optional<std::string> notes;

    bool operator==(const Instance&) const = default;
};

struct TemplateInstance : Instance {
    std::optional<ForEach> for_each;

    bool operator==(const TemplateInstance&) const = default;
};

// The value of a body's `instances` key (nothing when absent) as instances by
// key. Failures name the instance: "instances.{key, quoted}...".
Result<std::map<std::string, Instance>> read_layer_instances(const Json* value);
// As above for a template: `forEach` is allowed, `ensure` and `merge` are not.
Result<std::map<std::string, TemplateInstance>> read_template_instances(const Json* value);

// The value when it is a table whose keys are all in `allowed`; else
// "expected a table" or "unknown field {first unknown key, quoted}".
Result<const Json*> check_table_keys(const Json& value, std::span<const std::string_view> allowed);

// The failure text of an instance whose key check failed; when the instance
// looks like a dotted key that TOML split into tables, it says how to quote it.
std::string instance_key_hint(const Json& value, std::string_view key, std::string_view failure);

// --- bodies --------------------------------------------------------------------------

struct AgentVersions {
    std::string text;  // as written
    VersionReq requirement;

    bool operator==(const AgentVersions&) const = default;
};

struct Layer {
    std::int64_t precedence = 0;
    AgentKind agent_kind = AgentKind::Telegraf;
    std::optional<AgentVersions> agent_versions;
    std::vector<std::string> routes;  // names of Route objects
    LabelSelector selector;           // empty: every host
    std::map<std::string, std::string> tags;
    std::map<std::string, std::string> tags_from_labels;  // tag name to host label key
    std::optional<std::string> upgrade_to;                // a full version, elastic-agent only
    UseDefaults use_defaults;
    std::map<std::string, Use> uses;
    std::map<std::string, Instance> instances;

    bool operator==(const Layer&) const = default;
};

struct Route {
    AgentKind agent_kind = AgentKind::Telegraf;
    std::vector<std::string> usable_by;  // team names
    Json output = Json::object();        // { plugin, options }, checked by the validator

    bool operator==(const Route&) const = default;
};

struct Template {
    AgentKind agent_kind = AgentKind::Telegraf;
    std::vector<std::string> usable_by;  // team names
    std::optional<std::string> use_tag;
    std::map<std::string, Param> params;
    std::map<std::string, TemplateInstance> instances;
    std::map<std::string, Alert> alerts;

    bool operator==(const Template&) const = default;
};

Result<Layer> read_layer(const Json& body);
Result<Route> read_route(const Json& body);
Result<Template> read_template(const Json& body);

// The body's `agentKind`: "missing agentKind", "unknown AgentKind {quoted}",
// or the refusal of wendlemarch-agent, which Test, Monitor and Usage configure.
Result<AgentKind> read_agent_kind(const Json& body);

// The layer's use defaults with the use's own entries put over them.
std::map<std::string, std::string> merge_use_tags(const Use& use, const UseDefaults& defaults);
std::map<std::string, std::string> merge_use_alert_labels(const Use& use, const UseDefaults& defaults);

// The string under `plugin` in the route's output table, else nothing.
std::optional<std::string> output_plugin_name(const Route& route);
// Whether the output table holds a key other than `plugin` and `options`.
bool output_has_unknown_key(const Json& output);

// The pieces between the dots, empty ones included ("" gives one empty piece).
std::vector<std::string> split_on_dots(std::string_view text);
// At least two pieces, each non-empty lower-case letters, digits and '_'.
bool is_section_dot_plugin(std::vector<std::string> pieces);
// Whether every piece from `it` on is non-empty lower-case letters, digits and
// '_'; leaves `it` just past the first piece that is not (or at `end`).
bool all_segments_lower_snake(std::vector<std::string>::const_iterator& it,
                              std::vector<std::string>::const_iterator end);

}  // namespace wm::spec
