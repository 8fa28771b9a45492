// The rules of a Fabric document that reading does not enforce: it has
// routes; gateways, stages, routes and mirrors only name stages of the same
// fabric; ports, port ranges, durations, sample limits and secret names have
// the right form. Groups in order: the fabric, gateways, stages, routes,
// mirrors; gateways and stages by name, routes and mirrors in file order.

#include <set>
#include <string>

#include "kind_rules.hpp"
#include "wm/core/duration.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/fabric_records.hpp"

namespace wm::spec {

namespace {

constexpr std::uint32_t kMaxMirrorSamples = 1'000'000;

void check_gateways(std::string_view file, const Fabric& fabric, Findings& findings) {
    for (const auto& [name, gateway] : fabric.gateways) {
        std::string g = quoted(name);
        std::string base = "spec.gateways." + name;
        auto add = [&](std::string message, std::string_view path = {}) {
            add_finding(findings, file, "fabric.gateway", std::move(message), path);
        };
        if (unicode::trim(gateway.url).empty()) add("gateway " + g + " needs a non-empty url", base + ".url");
        if (!fabric.stages.contains(gateway.target_stage)) {
            add("gateway " + g + ": unknown targetStage " + quoted(gateway.target_stage), base + ".targetStage");
        }
        if (gateway.from_stage) {
            if (!fabric.stages.contains(*gateway.from_stage)) {
                add("gateway " + g + ": unknown fromStage " + quoted(*gateway.from_stage), base + ".fromStage");
            } else if (*gateway.from_stage == gateway.target_stage) {
                add("gateway " + g + ": fromStage and targetStage cannot be the same (" + quoted(*gateway.from_stage) +
                    ")");
            }
        }
        if (gateway.target_port && *gateway.target_port == 0) add("gateway " + g + ": targetPort must be 1..=65535");
        if (gateway.tls_ca_secret && !is_word_identifier(gateway.tls_ca_secret->secret_ref)) {
            add("gateway " + g + ": invalid tlsCaSecret " + quoted(gateway.tls_ca_secret->secret_ref));
        }
    }
}

void check_stages(std::string_view file, const Fabric& fabric, Findings& findings) {
    for (const auto& [name, stage] : fabric.stages) {
        std::string s = quoted(name);
        std::string base = "spec.stages." + name;
        if (unicode::trim(stage.version).empty()) {
            add_finding(findings, file, "fabric.stage_version", "stage " + s + " needs an agent version",
                        base + ".version");
        }
        if (stage.connectors.empty() && !stage.connector_selector && !stage.host_selector) {
            add_finding(findings, file, "fabric.stage_target",
                        "stage " + s + " needs connectors, connectorSelector, or hostSelector", base);
        }
        if (stage.port_range && (stage.port_range->first == 0 || stage.port_range->first > stage.port_range->second)) {
            add_finding(findings, file, "fabric.port_range", "stage " + s + ": portRange must have 1 <= start <= end");
        }
        if (stage.forward_to && !fabric.stages.contains(*stage.forward_to)) {
            add_finding(findings, file, "fabric.forward_to",
                        "stage " + s + ": unknown forwardTo stage " + quoted(*stage.forward_to), base + ".forwardTo");
        }
    }
}

void check_routes(std::string_view file, const Fabric& fabric, Findings& findings) {
    std::set<std::string, std::less<>> names;
    for (std::size_t i = 0; i < fabric.routes.size(); ++i) {
        const FabricRoute& route = fabric.routes[i];
        const RouteTarget& target = route.target;
        std::string r = quoted(route_display_name(route, i));
        if (!route.name.empty() && !names.insert(route.name).second) {
            add_finding(findings, file, "fabric.route_duplicate", "duplicate route name " + quoted(route.name));
        }
        if (route.from_stage && !fabric.stages.contains(*route.from_stage)) {
            add_finding(findings, file, "fabric.stage",
                        "route " + r + ": unknown fromStage " + quoted(*route.from_stage));
        }
        if (route.continue_ && !route.from_stage) {
            add_finding(findings, file, "fabric.route_continue", "route " + r + ": continue = true requires fromStage");
        }
        int targets = target.destination.has_value() + target.stage.has_value() + target.action.has_value();
        if (targets != 1) {
            add_finding(findings, file, "fabric.target",
                        "route " + r + ": target must set exactly one of destination, stage, or action");
        }
        if (target.stage && !fabric.stages.contains(*target.stage)) {
            add_finding(findings, file, "fabric.target", "route " + r + ": unknown target stage " + quoted(*target.stage));
        }
        if (target.action && *target.action != "discard") {
            add_finding(findings, file, "fabric.target",
                        "route " + r + ": unsupported action " + quoted(*target.action) + " (expected \"discard\")");
        }
    }
}

void check_mirrors(std::string_view file, const Fabric& fabric, Findings& findings) {
    for (const FabricMirror& mirror : fabric.mirrors) {
        std::string m = quoted(mirror.name);
        if (!fabric.stages.contains(mirror.stage)) {
            add_finding(findings, file, "fabric.mirror", "mirror " + m + ": unknown stage " + quoted(mirror.stage));
        }
        if (!parse_duration(mirror.ttl)) {
            add_finding(findings, file, "fabric.mirror", "mirror " + m + ": invalid ttl " + quoted(mirror.ttl));
        }
        if (mirror.max_samples < 1 || mirror.max_samples > kMaxMirrorSamples) {
            add_finding(findings, file, "fabric.mirror", "mirror " + m + ": maxSamples must be 1..=1000000");
        }
    }
}

}  // namespace

void check_fabric(std::string_view file, const Fabric& fabric, Findings& findings) {
    if (fabric.routes.empty()) {
        add_finding(findings, file, "fabric.routes", "fabric needs at least one route", "spec.routes");
    }
    check_gateways(file, fabric, findings);
    check_stages(file, fabric, findings);
    check_routes(file, fabric, findings);
    check_mirrors(file, fabric, findings);
}

}  // namespace wm::spec
