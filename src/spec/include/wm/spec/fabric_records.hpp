#pragma once
// The record of a Fabric document: its facet vocabulary, stages (tiers of
// agents), gateways into the stages, classification rules, routes, mirrors
// and contract tests. Reading judges form only: whether names refer to
// stages that exist, port order and duration texts are left to the checks.
//
// Every record's `deserialize` reads it from a spec value (a table by key or
// an array by position); a failure's message is "{path}: {message}", or the
// message alone at the root, and its payload the spec::ReadError.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/selector.hpp"
#include "wm/spec/fabric_enums.hpp"
#include "wm/spec/record_fwd.hpp"
#include "wm/spec/value_forms.hpp"

namespace wm::spec {

// --- stages ------------------------------------------------------------------------

inline constexpr std::string_view kDefaultStageVersion = "0.60.0";
inline constexpr std::uint32_t kDefaultStageReplicas = 2;

struct StageResources {
    std::uint32_t replicas = kDefaultStageReplicas;
    std::optional<std::string> cpu_request;  // quantity texts, as written
    std::optional<std::string> memory_request;
    std::optional<std::string> memory_limit;

    static const RecordDef<StageResources>& schema();
    static Expected<StageResources> deserialize(const Json& value);
    bool operator==(const StageResources&) const = default;
};

struct FabricStage {
    std::optional<std::string> label;
    AgentKind agent_kind = AgentKind::Vector;
    std::string version = std::string(kDefaultStageVersion);
    std::vector<std::string> connectors;
    std::optional<LabelSelector> connector_selector;
    std::optional<LabelSelector> host_selector;
    std::optional<std::string> base_domain;
    std::optional<std::pair<std::uint16_t, std::uint16_t>> port_range;  // [start, end] as written
    std::map<std::string, std::string> entry_when;
    std::optional<std::string> forward_to;  // a stage of the same fabric
    std::vector<std::string> isolate_by;
    std::vector<std::string> sheddable_groups;
    std::map<std::string, std::uint32_t> replicas_by_group;
    std::map<std::string, std::string> priority_classes;
    std::map<std::string, std::string> node_selector;
    StageResources resources;

    static const RecordDef<FabricStage>& schema();
    static Expected<FabricStage> deserialize(const Json& value);
    bool operator==(const FabricStage&) const = default;
};

// --- gateways ----------------------------------------------------------------------

struct FabricGateway {
    std::optional<std::string> label;
    std::string url;
    std::string target_stage;
    std::optional<std::uint16_t> target_port;
    std::optional<std::string> backend_route_host;
    std::optional<std::string> from_stage;
    std::optional<SecretRef> tls_ca_secret;
    bool insecure_skip_verify = false;
    std::optional<std::string> metrics_query;

    static const RecordDef<FabricGateway>& schema();
    static Expected<FabricGateway> deserialize(const Json& value);
    bool operator==(const FabricGateway&) const = default;
};

// --- classification and routes -----------------------------------------------------

struct ClassifyMatch {
    std::optional<std::string> stream;
    std::optional<std::string> producer;
    std::optional<SignalKind> signal;
    std::map<std::string, std::string> tag_equals;
    std::optional<std::string> tag_any_key;
    std::vector<std::string> tag_in;
    std::optional<std::string> name_prefix;
    std::optional<std::string> host_suffix;

    static const RecordDef<ClassifyMatch>& schema();
    static Expected<ClassifyMatch> deserialize(const Json& value);
    bool operator==(const ClassifyMatch&) const = default;
};

struct ClassifyRule {
    std::string name;
    ClassifyMatch when;
    std::map<std::string, std::string> set_facets;

    static const RecordDef<ClassifyRule>& schema();
    static Expected<ClassifyRule> deserialize(const Json& value);
    bool operator==(const ClassifyRule&) const = default;
};

// Where a route sends its data; the checks want exactly one of destination,
// stage and action.
struct RouteTarget {
    std::optional<std::string> destination;
    std::optional<std::string> ring;
    std::optional<std::string> retention;
    std::optional<std::string> tenant;
    std::optional<std::string> stage;
    std::optional<std::string> action;  // plain text; the checks accept "discard"

    static const RecordDef<RouteTarget>& schema();
    static Expected<RouteTarget> deserialize(const Json& value);
    bool operator==(const RouteTarget&) const = default;
};

struct FabricRoute {
    std::string name;  // empty when the document gives none
    std::optional<std::string> from_stage;
    bool continue_ = false;  // key `continue`
    std::optional<SignalKind> signal;  // none: every signal
    std::optional<std::string> stream;
    std::map<std::string, std::string> match_facets;
    std::optional<DeliveryMode> delivery;
    std::optional<std::uint32_t> buffer_events;
    RouteTarget target;

    static const RecordDef<FabricRoute>& schema();
    static Expected<FabricRoute> deserialize(const Json& value);
    bool operator==(const FabricRoute&) const = default;
};

// The name a route goes by in messages, given its zero-based position in the
// fabric's routes: its `name`; else "<signal>-to-<destination>-<n>" ("all"
// without a signal), "hop-to-<stage>-<n>" or "route-<n>", n counted from 1.
std::string route_display_name(const FabricRoute& route, std::size_t index);

// --- mirrors -----------------------------------------------------------------------

inline constexpr std::uint32_t kDefaultMirrorMaxSamples = 20000;
inline constexpr std::uint32_t kDefaultMirrorRateLimitPerSec = 200;

struct FabricMirror {
    std::string name;
    std::string stage;
    std::map<std::string, std::string> match_facets;
    std::vector<std::string> name_in;
    std::string target_url;
    std::string ttl;  // a duration text, as written
    std::uint32_t max_samples = kDefaultMirrorMaxSamples;
    std::uint32_t rate_limit_per_sec = kDefaultMirrorRateLimitPerSec;

    static const RecordDef<FabricMirror>& schema();
    static Expected<FabricMirror> deserialize(const Json& value);
    bool operator==(const FabricMirror&) const = default;
};

// --- contract tests ----------------------------------------------------------------

struct SampleEvent {
    std::optional<SignalKind> signal;
    std::optional<std::string> name;
    std::map<std::string, std::string> tags;

    static const RecordDef<SampleEvent>& schema();
    static Expected<SampleEvent> deserialize(const Json& value);
    bool operator==(const SampleEvent&) const = default;
};

struct ExpectedOutcome {
    std::optional<std::string> destination;
    std::optional<std::string> ring;
    std::optional<std::string> tenant;
    std::vector<std::string> stages;
    std::optional<std::string> action;
    std::optional<std::string> disposition;
    std::optional<bool> dropped;  // absent is neither true nor false

    static const RecordDef<ExpectedOutcome>& schema();
    static Expected<ExpectedOutcome> deserialize(const Json& value);
    bool operator==(const ExpectedOutcome&) const = default;
};

struct FabricContractTest {
    std::string name;
    std::string stream;  // a DataStream document's name
    std::optional<std::string> producer;
    std::map<std::string, std::string> facets;
    SampleEvent sample;
    ExpectedOutcome expect;

    static const RecordDef<FabricContractTest>& schema();
    static Expected<FabricContractTest> deserialize(const Json& value);
    bool operator==(const FabricContractTest&) const = default;
};

// --- the fabric --------------------------------------------------------------------

struct Fabric {
    std::map<std::string, std::vector<std::string>> facets;  // facet name to its values
    std::map<std::string, FabricGateway> gateways;             // by gateway name
    std::map<std::string, FabricStage> stages;                 // by stage name
    std::vector<ClassifyRule> classify;
    std::vector<FabricRoute> routes;
    std::vector<FabricMirror> mirrors;
    std::vector<FabricContractTest> tests;

    static const RecordDef<Fabric>& schema();
    // The `spec` value of a Fabric document; the failure text is
    // "{path}: {message}", or the message alone at the root.
    static Expected<Fabric> deserialize(const Json& value);
    bool operator==(const Fabric&) const = default;
};

}  // namespace wm::spec
