// Layer and Route rules: the shape of instance keys, raw and typed instances,
// tags, and the output a route sends through, for each agent kind.

#include <array>
#include <span>
#include <string>

#include "char_classes.hpp"
#include "kind_rules.hpp"
#include "template_rules.hpp"
#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/segments.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/instance_keys.hpp"

namespace wm::spec {

namespace {

using char_classes::is_lower_snake;
using char_classes::is_name_piece;
using Pieces = std::vector<std::string_view>;

struct KeyShape {
    std::span<const std::string_view> sections;  // in the order messages list them
    std::string_view settings_part;              // settings.<part>; empty where there is none
};

constexpr std::string_view kTelegrafSections[] = {"inputs",      "outputs",      "processors",
                                                  "aggregators", "secretstores", "settings"};
constexpr std::string_view kElasticSections[] = {"inputs", "settings"};
constexpr std::string_view kVectorSections[] = {"sources", "transforms", "sinks", "enrichment_tables", "settings"};
constexpr std::string_view kLogstashSections[] = {"input", "filter", "output"};
constexpr std::string_view kOtelcolSections[] = {"receivers",  "processors", "exporters", "connectors",
                                                 "extensions", "pipelines",  "settings"};

// In AgentKind order; alloy keys are component ids and have no sections.
const std::array<KeyShape, 7> kKeyShapes = {{
    {kTelegrafSections, "agent"},
    {kElasticSections, "agent"},
    {{}, {}},
    {kVectorSections, "global"},
    {kLogstashSections, "agent"},
    {{}, {}},
    {kOtelcolSections, "service"},
}};

constexpr std::string_view kOtelcolSignals[] = {"traces", "metrics", "logs", "profiles"};

bool is_one_of(std::string_view text, std::span<const std::string_view> names) {
    for (std::string_view name : names) {
        if (name == text) return true;
    }
    return false;
}

// [a-z_][a-z0-9_]*
bool is_alloy_label(std::string_view text) {
    return !text.empty() && !(text.front() >= '0' && text.front() <= '9') && is_lower_snake(text);
}

bool is_alloy_component_id(const Pieces& pieces) {
    if (pieces.size() < 3) return false;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (!is_lower_snake(pieces[i])) return false;
    }
    return is_alloy_label(pieces.back());
}

// settings.<part>[.<lower_snake>...]
bool is_settings_key(const Pieces& pieces, std::string_view part) {
    if (pieces.size() < 2 || pieces[1] != part) return false;
    for (std::size_t i = 2; i < pieces.size(); ++i) {
        if (!is_lower_snake(pieces[i])) return false;
    }
    return true;
}

bool is_otelcol_pipeline(const Pieces& pieces) {
    if (pieces.size() != 2 && pieces.size() != 3) return false;
    if (!is_one_of(pieces[1], kOtelcolSignals)) return false;
    return pieces.size() == 2 || is_name_piece(pieces[2]);
}

// <section>.<plugin>[.<name>]
bool is_plugin_key(const Pieces& pieces) {
    if (pieces.size() != 2 && pieces.size() != 3) return false;
    if (!is_lower_snake(pieces[1])) return false;
    return pieces.size() == 2 || is_name_piece(pieces[2]);
}

std::string joined(std::span<const std::string_view> names) {
    std::string out;
    for (std::string_view name : names) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

// --- routes ------------------------------------------------------------------------

// "<section>." followed by one or more of a-z, 0-9 and '_'.
bool is_section_plugin(std::string_view plugin, std::string_view section) {
    if (plugin.size() <= section.size() + 1 || !plugin.starts_with(section) || plugin[section.size()] != '.')
        return false;
    return is_lower_snake(plugin.substr(section.size() + 1));
}

std::string_view output_section(AgentKind kind) {
    switch (kind) {
        case AgentKind::Telegraf: return "outputs";
        case AgentKind::Vector: return "sinks";
        case AgentKind::Logstash: return "output";
        case AgentKind::Otelcol: return "exporters";
        default: return {};
    }
}

// The message that refuses the route's output, or nothing.
std::optional<std::string> route_output_problem(const Route& route) {
    const AgentKind kind = route.agent_kind;
    if (kind == AgentKind::ElasticAgent || kind == AgentKind::WendlemarchAgent) {
        if (json::string_member(route.output, "type")) return std::nullopt;
        return std::string("an elastic-agent route's output needs a type");
    }
    std::optional<std::string> plugin = output_plugin_name(route);
    const bool only_plugin_and_options = !output_has_unknown_key(route.output);
    if (kind == AgentKind::Alloy) {
        if (plugin && only_plugin_and_options && is_section_dot_plugin(split_on_dots(*plugin))) return std::nullopt;
        return std::string("an alloy route's output is { plugin = \"<component type>\", options = { \u2026 } }");
    }
    std::string_view section = output_section(kind);
    if (plugin && only_plugin_and_options && is_section_plugin(*plugin, section)) return std::nullopt;
    return "a " + std::string(agent_kind_name(kind)) + " route's output is { plugin = \"" + std::string(section) +
           ".<plugin>\", options = { \u2026 } }";
}

}  // namespace

std::optional<std::string> check_instance_key(AgentKind kind, std::string_view key) {
    const Pieces pieces = split_into_segments(key, '.');
    if (kind == AgentKind::Alloy) {
        if (is_alloy_component_id(pieces)) return std::nullopt;
        return "instance key " + quoted(key) +
               ": alloy keys are component ids, <namespace>.<type>.<label> with a label of [a-z_][a-z0-9_]*";
    }
    const KeyShape& shape = kKeyShapes[ordinal(kind)];
    const std::string_view section = pieces.front();
    if (!is_one_of(section, shape.sections)) {
        return "instance key " + quoted(key) + ": section must be one of " + joined(shape.sections);
    }
    if (section == "settings") {
        if (is_settings_key(pieces, shape.settings_part)) return std::nullopt;
        return "instance key " + quoted(key) + ": settings keys are settings." + std::string(shape.settings_part) +
               "[.<part>]";
    }
    if (kind == AgentKind::ElasticAgent) {
        if (pieces.size() == 2 && is_name_piece(pieces[1])) return std::nullopt;
        return "instance key " + quoted(key) + ": elastic-agent inputs are inputs.<id>";
    }
    if (kind == AgentKind::Otelcol && section == "pipelines") {
        if (is_otelcol_pipeline(pieces)) return std::nullopt;
        return "instance key " + quoted(key) +
               ": otelcol pipelines are pipelines.<traces|metrics|logs|profiles>[.<name>]";
    }
    if (is_plugin_key(pieces)) return std::nullopt;
    return "instance key " + quoted(key) + " must be <section>.<plugin>[.<name>]";
}

void check_layer(std::string_view file, const Layer& layer, Findings& findings) {
    const AgentKind kind = layer.agent_kind;
    for (const auto& [key, instance] : layer.instances) {
        const std::string path = "spec.instances." + quoted(key);
        if (auto problem = check_instance_key(kind, key)) {
            add_finding(findings, file, "spec.instance_key", std::move(*problem), path);
        }
        if (instance.raw && key.starts_with("settings.")) {
            add_finding(findings, file, "spec.raw_settings", "settings instances cannot be raw", path);
        }
        if (kind == AgentKind::Otelcol && instance.raw) {
            add_finding(findings, file, "otelcol.raw_unsupported",
                        "otelcol instances use typed options rather than raw YAML so values are safely escaped", path);
        }
        if (kind == AgentKind::ElasticAgent && key.starts_with("inputs.") && instance.ensure != Ensure::Absent) {
            const Json* type = json::member(instance.options, "type");
            if (type != nullptr && !type->is_string()) {
                add_finding(findings, file, "elastic.input_type", "options.type must be a string", path);
            }
        }
    }
    // The template uses' own findings come between the instances and the tags.
    check_template_uses(file, layer, findings);
    if (layer.tags.contains("")) add_finding(findings, file, "spec.invalid_tag", "empty tag key", "spec.tags");
}

void check_route(std::string_view file, const Route& route, Findings& findings) {
    if (auto problem = route_output_problem(route)) {
        add_finding(findings, file, "spec.invalid_route", std::move(*problem), "spec.output");
    }
}

}  // namespace wm::spec
