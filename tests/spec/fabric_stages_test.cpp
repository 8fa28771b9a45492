#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/fabric_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(FabricStageRecord, EmptyTableTakesEveryDefault) {
    auto s = read_json<FabricStage>("{}");
    EXPECT_EQ(s.agent_kind, AgentKind::Vector);
    EXPECT_EQ(s.version, "0.60.0");
    EXPECT_EQ(s.resources.replicas, 2u);
    EXPECT_FALSE(s.resources.cpu_request);
    EXPECT_FALSE(s.label);
    EXPECT_FALSE(s.port_range);
    EXPECT_TRUE(s.connectors.empty());
    EXPECT_EQ(read_json<FabricStage>("[]"), s);
    // The defaults stay out, resources (with its replicas) always written.
    EXPECT_EQ(written(s), R"({"resources":{"replicas":2}})");

    auto labelled = read_json<FabricStage>(R"(["edge tier"])");
    EXPECT_EQ(labelled.label, "edge tier");
    EXPECT_EQ(labelled.version, "0.60.0");
}

TEST(FabricStageRecord, ReadsEveryFieldAndWritesItBack) {
    auto s = read_toml<FabricStage>(R"(
label = "Edge"
agentKind = "otelcol"
version = "0.99.0"
connectors = ["k8s-eu"]
connectorSelector = { matchLabels = { region = "eu" } }
hostSelector = { matchExpressions = [{ key = "role", operator = "In", values = ["edge"] }] }
baseDomain = "edge.example"
portRange = [9100, 9000]
entryWhen = { source = "agents" }
forwardTo = "core"
isolateBy = ["team"]
sheddableGroups = ["debug"]
replicasByGroup = { a = 3, b = 0 }
priorityClasses = { a = "high" }
nodeSelector = { pool = "edge" }
resources = { replicas = 0, cpuRequest = "500m", memoryRequest = "1Gi", memoryLimit = "2Gi" }
)");
    EXPECT_EQ(s.label, "Edge");
    EXPECT_EQ(s.agent_kind, AgentKind::Otelcol);
    EXPECT_EQ(s.version, "0.99.0");
    EXPECT_EQ(s.connectors, std::vector<std::string>{"k8s-eu"});
    ASSERT_TRUE(s.connector_selector);
    ASSERT_TRUE(s.host_selector);
    EXPECT_EQ(s.base_domain, "edge.example");
    // Ports are read as written; their order is for the checks.
    ASSERT_TRUE(s.port_range);
    EXPECT_EQ(s.port_range->first, 9100);
    EXPECT_EQ(s.port_range->second, 9000);
    EXPECT_EQ(s.entry_when.at("source"), "agents");
    EXPECT_EQ(s.forward_to, "core");
    EXPECT_EQ(s.isolate_by, std::vector<std::string>{"team"});
    EXPECT_EQ(s.sheddable_groups, std::vector<std::string>{"debug"});
    EXPECT_EQ(s.replicas_by_group.at("a"), 3u);
    EXPECT_EQ(s.replicas_by_group.at("b"), 0u);
    EXPECT_EQ(s.priority_classes.at("a"), "high");
    EXPECT_EQ(s.node_selector.at("pool"), "edge");
    EXPECT_EQ(s.resources.replicas, 0u);
    EXPECT_EQ(s.resources.cpu_request, "500m");
    EXPECT_EQ(s.resources.memory_request, "1Gi");
    EXPECT_EQ(s.resources.memory_limit, "2Gi");
    expect_round_trip(s);

    EXPECT_EQ(read_json<FabricStage>(R"({"version":""})").version, "");
    EXPECT_EQ(read_json<FabricStage>(R"({"resources":{"cpuRequest":"1"}})").resources.replicas, 2u);
}

TEST(FabricStageRecord, RefusalsNameTheFieldAndTheRule) {
    static const FailureCase cases[] = {
        {R"("edge")", "invalid type: string \"edge\", expected struct FabricStage"},
        {R"([null,"vector","0.60.0",[],null,null,null,null,{},null,[],[],{},{},{},{},1])",
         "invalid length 17, expected fewer elements in array"},
        {R"({"agentKind":"collector"})",
         "agentKind: unknown variant `collector`, expected one of `telegraf`, `elastic-agent`, "
         "`wendlemarch-agent`, `vector`, `logstash`, `alloy`, `otelcol`"},
        {R"({"hostSelector":"role=edge"})", "hostSelector: selector must be a table"},
        {R"({"portRange":[9000]})", "portRange: invalid length 1, expected an array of length 2"},
        {R"({"portRange":[]})", "portRange: invalid length 0, expected an array of length 2"},
        {R"({"portRange":[1,2,3]})", "portRange: invalid length 3, expected fewer elements in array"},
        {R"({"portRange":"9000-9100"})",
         "portRange: invalid type: string \"9000-9100\", expected an array of length 2"},
        {R"({"portRange":[70000,9100]})", "portRange[0]: invalid value: integer `70000`, expected u16"},
        {R"({"portRange":[9000,-1]})", "portRange[1]: invalid value: integer `-1`, expected u16"},
        {R"({"replicasByGroup":{"a":"3"}})", "replicasByGroup.a: invalid type: string \"3\", expected u32"},
        {R"({"replicasByGroup":{"a":4294967296}})",
         "replicasByGroup.a: invalid value: integer `4294967296`, expected u32"},
        {R"({"resources":{"replicas":-1}})", "resources.replicas: invalid value: integer `-1`, expected u32"},
        {R"({"resources":{"replicas":2.0}})", "resources.replicas: invalid type: floating point `2.0`, expected u32"},
        {R"({"resources":{"replica":3}})",
         "resources.replica: unknown field `replica`, expected one of `replicas`, `cpuRequest`, "
         "`memoryRequest`, `memoryLimit`"},
        {R"({"resources":"big"})", "resources: invalid type: string \"big\", expected struct StageResources"},
        {R"({"resources":[2,null,null,null,null]})", "resources: invalid length 5, expected fewer elements in array"},
        {R"({"nodes":{}})",
         "nodes: unknown field `nodes`, expected one of `label`, `agentKind`, `version`, `connectors`, "
         "`connectorSelector`, `hostSelector`, `baseDomain`, `portRange`, `entryWhen`, `forwardTo`, "
         "`isolateBy`, `sheddableGroups`, `replicasByGroup`, `priorityClasses`, `nodeSelector`, `resources`"},
    };
    expect_failures<FabricStage>(cases);
}

TEST(FabricGatewayRecord, ReadsAndRefuses) {
    auto bare = read_json<FabricGateway>(R"({"url":"https://in.example","targetStage":"edge"})");
    EXPECT_FALSE(bare.target_port);
    EXPECT_FALSE(bare.insecure_skip_verify);
    EXPECT_FALSE(bare.tls_ca_secret);
    EXPECT_EQ(written(bare), R"({"targetStage":"edge","url":"https://in.example"})");

    auto full = read_toml<FabricGateway>(R"(
label = "Ingress"
url = "https://in.example"
targetStage = "edge"
targetPort = 65535
backendRouteHost = "edge.internal"
fromStage = "lb"
tlsCaSecret = { secretRef = "gw_ca" }
insecureSkipVerify = true
metricsQuery = "up{job='gw'}"
)");
    EXPECT_EQ(full.label, "Ingress");
    EXPECT_EQ(full.target_port, 65535);
    EXPECT_EQ(full.backend_route_host, "edge.internal");
    EXPECT_EQ(full.from_stage, "lb");
    EXPECT_EQ(full.tls_ca_secret->secret_ref, "gw_ca");
    EXPECT_TRUE(full.insecure_skip_verify);
    EXPECT_EQ(full.metrics_query, "up{job='gw'}");
    expect_round_trip(full);

    EXPECT_EQ(read_json<FabricGateway>(R"([null,"u","s"])").target_stage, "s");
    EXPECT_EQ(read_json<FabricGateway>(R"({"url":"u","targetStage":"s","targetPort":0})").target_port, 0);

    static const FailureCase cases[] = {
        {R"({})", "missing field `url`"},
        {R"({"url":"u"})", "missing field `targetStage`"},
        {R"([null,"u"])", "invalid length 2, expected struct FabricGateway with 9 elements"},
        {R"([])", "invalid length 1, expected struct FabricGateway with 9 elements"},
        {R"({"url":"u","targetStage":"s","targetPort":65536})",
         "targetPort: invalid value: integer `65536`, expected u16"},
        {R"({"url":"u","targetStage":"s","targetPort":80.0})",
         "targetPort: invalid type: floating point `80.0`, expected u16"},
        {R"({"url":"u","targetStage":"s","targetPort":80.5})",
         "targetPort: invalid type: floating point `80.5`, expected u16"},
        {R"({"url":"u","targetStage":"s","tlsCaSecret":{}})", "tlsCaSecret: missing field `secretRef`"},
        {R"({"url":"u","targetStage":"s","insecureSkipVerify":"yes"})",
         "insecureSkipVerify: invalid type: string \"yes\", expected a boolean"},
    };
    expect_failures<FabricGateway>(cases);
}

}  // namespace
}  // namespace wm::spec
