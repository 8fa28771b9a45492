// The rules of Fabric, DataStream and Destination documents, with the
// findings in the order made, and the display names of routes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rule_test_support.hpp"
#include "wm/spec/fabric_records.hpp"

namespace wm::spec {
namespace {

using rule_testing::SpecCase;

void run(SpecKind kind, const std::vector<SpecCase>& cases) { rule_testing::expect_findings(kind, "main", cases); }

// One valid route, so that the fabric-level rule stays quiet.
constexpr std::string_view kRoute = "routes = [{ name = \"r\", target = { action = \"discard\" } }]\n";
constexpr std::string_view kStages = "stages = { ingest = { connectors = [\"eu/obs\"] }, parse = { hostSelector = {} } }\n";

TEST(FabricRules, RouteDisplayNames) {
    FabricRoute route;
    route.target.destination = "loki-main";
    route.signal = SignalKind::Logs;
    EXPECT_EQ(route_display_name(route, 2), "logs-to-loki-main-3");
    route.signal.reset();
    EXPECT_EQ(route_display_name(route, 2), "all-to-loki-main-3");
    route.target.destination.reset();
    route.target.stage = "parse";
    EXPECT_EQ(route_display_name(route, 2), "hop-to-parse-3");
    route.target.stage.reset();
    route.target.action = "discard";
    EXPECT_EQ(route_display_name(route, 0), "route-1");
    route.name = " named ";
    EXPECT_EQ(route_display_name(route, 0), " named ");
}

TEST(FabricRules, WholeFabricAndGateways) {
    auto gateway = [](std::string_view m) { return "fabric.gateway||" + std::string(m); };
    run(SpecKind::Fabric, {
        {"", {"fabric.routes|spec.routes|fabric needs at least one route"}},
        {std::string(kRoute) + std::string(kStages) +
             "gateways = { g = { url = \"https://in\", targetStage = \"ingest\", fromStage = \"parse\", targetPort = 65535, "
             "tlsCaSecret = { secretRef = \"tls_ca\" } }, h = { url = \"u\", targetStage = \"ingest\", targetPort = 1 } }",
         {}},
        // Gateways by name, whatever their order in the file.
        {std::string(kRoute) + std::string(kStages) +
             "gateways = { z = { url = \" \\u3000\", targetStage = \"nowhere\", targetPort = 0, tlsCaSecret = { "
             "secretRef = \"tls-ca\" } }, a = { url = \"u\", targetStage = \"ingest\", fromStage = \"ingest\" }, "
             "m = { url = \"u\", targetStage = \"x\", fromStage = \"x\", tlsCaSecret = { secretRef = \"\" } } }",
         {gateway("gateway \"a\": fromStage and targetStage cannot be the same (\"ingest\")"),
          "fabric.gateway|spec.gateways.m.targetStage|gateway \"m\": unknown targetStage \"x\"",
          "fabric.gateway|spec.gateways.m.fromStage|gateway \"m\": unknown fromStage \"x\"",
          gateway("gateway \"m\": invalid tlsCaSecret \"\""),
          "fabric.gateway|spec.gateways.z.url|gateway \"z\" needs a non-empty url",
          "fabric.gateway|spec.gateways.z.targetStage|gateway \"z\": unknown targetStage \"nowhere\"",
          gateway("gateway \"z\": targetPort must be 1..=65535"),
          gateway("gateway \"z\": invalid tlsCaSecret \"tls-ca\"")}},
    });
}

TEST(FabricRules, Stages) {
    run(SpecKind::Fabric, {
        // A stage name with a dot stands unquoted in the spec path.
        {std::string(kRoute) + "stages = { \"edge.eu\" = { version = \" \", connectorSelector = {} } }",
         {"fabric.stage_version|spec.stages.edge.eu.version|stage \"edge.eu\" needs an agent version"}},
        // A stage may forward to itself; an empty selector table counts as set.
        {std::string(kRoute) +
             "stages = { a = { connectorSelector = {}, forwardTo = \"a\", portRange = [1, 1] }, "
             "b = { connectors = [\"x\"], portRange = [8000, 8100] } }",
         {}},
        {std::string(kRoute) +
             "stages = { b = { portRange = [10, 9], forwardTo = \"c\" }, a = { connectors = [\"x\"], portRange = [0, 10] } }",
         {"fabric.port_range||stage \"a\": portRange must have 1 <= start <= end",
          "fabric.stage_target|spec.stages.b|stage \"b\" needs connectors, connectorSelector, or hostSelector",
          "fabric.port_range||stage \"b\": portRange must have 1 <= start <= end",
          "fabric.forward_to|spec.stages.b.forwardTo|stage \"b\": unknown forwardTo stage \"c\""}},
    });
}

TEST(FabricRules, RoutesAndMirrors) {
    auto route = [](std::string_view code, std::string_view m) { return std::string(code) + "||" + std::string(m); };
    const std::string exactly_one = ": target must set exactly one of destination, stage, or action";
    run(SpecKind::Fabric, {
        {"routes = [{ name = \"a\", target = { action = \"discard\" } }, { name = \"a\", target = { action = \"discard\" } }, "
         "{ name = \"a\", target = { action = \"discard\" } }, { target = { action = \"discard\" } }, "
         "{ target = { action = \"discard\" } }]",
         {route("fabric.route_duplicate", "duplicate route name \"a\""),
          route("fabric.route_duplicate", "duplicate route name \"a\"")}},
        // Unknown stages with no stages at all; continue needs a fromStage.
        {"routes = [{ fromStage = \"ingest\", continue = true, target = { stage = \"parse\" } }, "
         "{ continue = true, signal = \"logs\", target = { destination = \"loki-main\", stage = \"parse\" } }, "
         "{ signal = \"logs\", target = { destination = \"loki-main\" } }, "
         "{ target = { action = \"Discard\" } }, { target = {} }]",
         {route("fabric.stage", "route \"hop-to-parse-1\": unknown fromStage \"ingest\""),
          route("fabric.target", "route \"hop-to-parse-1\": unknown target stage \"parse\""),
          route("fabric.route_continue", "route \"logs-to-loki-main-2\": continue = true requires fromStage"),
          route("fabric.target", "route \"logs-to-loki-main-2\"" + exactly_one),
          route("fabric.target", "route \"logs-to-loki-main-2\": unknown target stage \"parse\""),
          route("fabric.target", "route \"route-4\": unsupported action \"Discard\" (expected \"discard\")"),
          route("fabric.target", "route \"route-5\"" + exactly_one)}},
        {std::string(kRoute) + std::string(kStages) +
             "mirrors = [{ name = \"m\", stage = \"ingest\", targetUrl = \"u\", ttl = \"0\", maxSamples = 1000000 }, "
             "{ name = \"n\", stage = \"nowhere\", targetUrl = \"u\", ttl = \"\", maxSamples = 1000001 }, "
             "{ name = \"o\", stage = \"parse\", targetUrl = \"u\", ttl = \"1h\", maxSamples = 0 }]",
         {route("fabric.mirror", "mirror \"n\": unknown stage \"nowhere\""),
          route("fabric.mirror", "mirror \"n\": invalid ttl \"\""),
          route("fabric.mirror", "mirror \"n\": maxSamples must be 1..=1000000"),
          route("fabric.mirror", "mirror \"o\": maxSamples must be 1..=1000000")}},
    });
}

TEST(StreamRules, StreamAndProducers) {
    auto line = [](std::string_view code, std::string_view path, std::string_view m) {
        return std::string(code) + "|" + std::string(path) + "|" + std::string(m);
    };
    run(SpecKind::DataStream, {
        {"signal = \"traces\"\nmetricPolicy = {}\nlogContract = { schema = \"ecs\" }",
         {line("stream.metric_policy", "spec.metricPolicy", "metricPolicy is only valid for metrics streams"),
          line("stream.log_contract", "spec.logContract", "logContract is only valid for logs streams")}},
        {"signal = \"metrics\"\nmetricPolicy = {}", {}},
        {"signal = \"logs\"\nlogContract = { schema = \"ecs\" }", {}},
        {"signal = \"logs\"\nproducers = [{ name = \"web\" }, { name = \"web\" }, { name = \"web\" }, { name = \" web\" }, "
         "{ name = \"\" }, { name = \"  \" }]",
         {line("stream.producer_duplicate", "spec.producers", "duplicate producer name \"web\""),
          line("stream.producer_duplicate", "spec.producers", "duplicate producer name \"web\""),
          line("stream.producer", "spec.producers", "producer name must not be empty"),
          line("stream.producer", "spec.producers", "producer name must not be empty")}},
        {"signal = \"logs\"\nproducers = [{ name = \"web\", kind = \"fleet\" }, { name = \"a\", kind = \"external\" }, "
         "{ name = \"b\" }, { name = \"c\", kind = \"fleet\", selector = {} }]",
         {line("stream.producer_selector", "spec.producers", "fleet producer \"web\" requires a selector")}},
        {"signal = \"logs\"\nproducers = [{ name = \"ok\", ingress = { port = 65535, auth = { username = \"u\", password = "
         "{ secretRef = \"tls_ca\" } } }, delivery = { timeout = \"30s\", tlsCaSecret = { secretRef = \"a\" }, "
         "apiKeySecret = { secretRef = \"b\" } } }, { name = \"none\", ingress = {}, delivery = {} }]",
         {}},
        {"signal = \"logs\"\nproducers = [{ name = \"web\", ingress = { port = 0, auth = { username = \"u\", password = "
         "{ secretRef = \"tls-ca\" } } }, delivery = { timeout = \"thirty\", tlsCaSecret = { secretRef = \"\" }, "
         "apiKeySecret = { secretRef = \"key!\" } } }]",
         {line("stream.port", "", "producer \"web\": custom port must be 1..=65535"),
          line("stream.secret", "", "producer \"web\": invalid password secretRef \"tls-ca\""),
          line("stream.delivery", "", "producer \"web\": invalid delivery.timeout \"thirty\""),
          line("stream.secret", "", "producer \"web\": invalid tlsCaSecret \"\""),
          line("stream.secret", "", "producer \"web\": invalid apiKeySecret \"key!\"")}},
    });
}

TEST(StreamRules, Destinations) {
    const std::string no_rings =
        "destination.rings|spec.rings|destination needs at least one ingest ring (or connection on grafana-cloud)";
    run(SpecKind::Destination, {
        {"kind = \"grafana-cloud\"\nconnection = \"gc\"", {}},
        {"kind = \"grafana-cloud\"", {no_rings}},
        {"kind = \"thanos\"\nconnection = \"gc\"", {no_rings}},
        // Rings and tiers by name.
        {"kind = \"thanos\"\n"
         "rings = { main = { endpoints = {} }, b = { endpoints = { a = \"http://a\" }, auth = { password = { secretRef = "
         "\"pw-1\" }, token = { secretRef = \"\" } } }, c = { endpoints = { a = \"u\" }, auth = { password = { "
         "secretRef = \"pw_1\" } } } }\n"
         "retentions = { raw = { duration = \"  \" }, long = { duration = \"forever\" }, \"5m.tier\" = { duration = \"\" } }",
         {"destination.secret||ring \"b\": invalid password secretRef \"pw-1\"",
          "destination.secret||ring \"b\": invalid token secretRef \"\"",
          "destination.endpoints|spec.rings.main.endpoints|ring \"main\" needs at least one endpoint",
          "destination.retention|spec.retentions.5m.tier|retention tier \"5m.tier\" needs a duration",
          "destination.retention|spec.retentions.raw|retention tier \"raw\" needs a duration"}},
    });
}

}  // namespace
}  // namespace wm::spec
