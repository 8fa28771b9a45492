#pragma once
// The record of a DataStream document: one stream of a single signal, the
// producers that send it (producer_records.hpp), the label clean-up applied
// to it, its identity settings, and a metric policy or log contract. Which
// combinations are allowed is judged by the checks, not by reading.
//
// Every record's `deserialize` reads it from a spec value (a table by key or
// an array by position); a failure's message is "{path}: {message}", or the
// message alone at the root, and its payload the spec::ReadError.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/core/expected.hpp"
#include "wm/spec/fabric_enums.hpp"
#include "wm/spec/producer_records.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

struct StreamHygiene {
    bool drop_empty_labels = false;
    bool normalize_host_label = false;
    std::vector<std::string> strip_labels;
    std::optional<std::string> strip_when_prefix;
    std::map<std::string, std::string> set_labels;

    static const RecordDef<StreamHygiene>& schema();
    static Expected<StreamHygiene> deserialize(const Json& value);
    bool operator==(const StreamHygiene&) const = default;
};

struct StreamIdentity {
    std::string provider;
    std::optional<std::string> table;
    std::vector<std::string> areas;
    bool emit_diagnostics = true;

    static const RecordDef<StreamIdentity>& schema();
    static Expected<StreamIdentity> deserialize(const Json& value);
    bool operator==(const StreamIdentity&) const = default;
};

struct QuarantineTarget {
    std::string destination;
    std::string ring;
    std::string tenant;
    std::optional<std::string> retention;

    static const RecordDef<QuarantineTarget>& schema();
    static Expected<QuarantineTarget> deserialize(const Json& value);
    bool operator==(const QuarantineTarget&) const = default;
};

struct MetricPolicy {
    PolicyMode mode = PolicyMode::Enforce;
    std::optional<std::string> grafana_connection;
    std::vector<std::string> keep;
    std::vector<std::string> junk;
    std::optional<std::string> quarantine_expr;
    std::optional<QuarantineTarget> quarantine;

    static const RecordDef<MetricPolicy>& schema();
    static Expected<MetricPolicy> deserialize(const Json& value);
    bool operator==(const MetricPolicy&) const = default;
};

struct LogContract {
    std::string schema_;  // key `schema`
    std::optional<std::string> dataset;
    std::optional<std::string> id_attribute;
    std::optional<std::string> on_invalid;  // kept as text, not a closed list

    static const RecordDef<LogContract>& schema();
    static Expected<LogContract> deserialize(const Json& value);
    bool operator==(const LogContract&) const = default;
};

struct DataStream {
    std::optional<std::string> fabric;
    SignalKind signal = SignalKind::Metrics;
    std::optional<std::string> tenant_prefix;
    std::map<std::string, std::string> facets;
    std::vector<StreamProducer> producers;
    StreamHygiene hygiene;
    std::optional<StreamIdentity> identity;
    std::optional<MetricPolicy> metric_policy;
    std::optional<LogContract> log_contract;

    static const RecordDef<DataStream>& schema();
    // The `spec` value of a DataStream document; the failure text is
    // "{path}: {message}", or the message alone at the root.
    static Expected<DataStream> deserialize(const Json& value);
    bool operator==(const DataStream&) const = default;
};

}  // namespace wm::spec
