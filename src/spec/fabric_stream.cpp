#include "wm/spec/fabric_stream.hpp"

#include "wm/spec/reader.hpp"

namespace wm::spec {

// Each field carries its reading rule and when the writer leaves it out: an
// optional field when unset, a defaulted one when it holds its default.

const RecordDef<StreamHygiene>& StreamHygiene::schema() {
    static const RecordDef<StreamHygiene> def{
        "StreamHygiene",
        {
            defaulted("dropEmptyLabels", &StreamHygiene::drop_empty_labels, false),
            defaulted("normalizeHostLabel", &StreamHygiene::normalize_host_label, false),
            defaulted("stripLabels", &StreamHygiene::strip_labels),
            optional("stripWhenPrefix", &StreamHygiene::strip_when_prefix),
            defaulted("setLabels", &StreamHygiene::set_labels),
        },
    };
    return def;
}

const RecordDef<StreamIdentity>& StreamIdentity::schema() {
    static const RecordDef<StreamIdentity> def{
        "StreamIdentity",
        {
            required("provider", &StreamIdentity::provider),
            optional("table", &StreamIdentity::table),
            defaulted("areas", &StreamIdentity::areas),
            defaulted("emitDiagnostics", &StreamIdentity::emit_diagnostics, true),
        },
    };
    return def;
}

const RecordDef<QuarantineTarget>& QuarantineTarget::schema() {
    static const RecordDef<QuarantineTarget> def{
        "QuarantineTarget",
        {
            required("destination", &QuarantineTarget::destination),
            required("ring", &QuarantineTarget::ring),
            required("tenant", &QuarantineTarget::tenant),
            optional("retention", &QuarantineTarget::retention),
        },
    };
    return def;
}

const RecordDef<MetricPolicy>& MetricPolicy::schema() {
    static const RecordDef<MetricPolicy> def{
        "MetricPolicy",
        {
            defaulted("mode", &MetricPolicy::mode, PolicyMode::Enforce).always_written(),
            optional("grafanaConnection", &MetricPolicy::grafana_connection),
            defaulted("keep", &MetricPolicy::keep),
            defaulted("junk", &MetricPolicy::junk),
            optional("quarantineExpr", &MetricPolicy::quarantine_expr),
            optional("quarantine", &MetricPolicy::quarantine),
        },
    };
    return def;
}

const RecordDef<LogContract>& LogContract::schema() {
    static const RecordDef<LogContract> def{
        "LogContract",
        {
            required("schema", &LogContract::schema_),
            optional("dataset", &LogContract::dataset),
            optional("idAttribute", &LogContract::id_attribute),
            optional("onInvalid", &LogContract::on_invalid),
        },
    };
    return def;
}

const RecordDef<DataStream>& DataStream::schema() {
    static const RecordDef<DataStream> def{
        "DataStream",
        {
            optional("fabric", &DataStream::fabric),
            required("signal", &DataStream::signal),
            optional("tenantPrefix", &DataStream::tenant_prefix),
            defaulted("facets", &DataStream::facets),
            defaulted("producers", &DataStream::producers),
            // Defaulted, not optional: null is refused, and the writer always
            // writes it (an empty table for the default).
            defaulted("hygiene", &DataStream::hygiene).always_written(),
            optional("identity", &DataStream::identity),
            optional("metricPolicy", &DataStream::metric_policy),
            optional("logContract", &DataStream::log_contract),
        },
    };
    return def;
}

Expected<StreamHygiene> StreamHygiene::deserialize(const Json& value) { return read_value<StreamHygiene>(value); }
Expected<StreamIdentity> StreamIdentity::deserialize(const Json& value) {
    return read_value<StreamIdentity>(value);
}
Expected<QuarantineTarget> QuarantineTarget::deserialize(const Json& value) {
    return read_value<QuarantineTarget>(value);
}
Expected<MetricPolicy> MetricPolicy::deserialize(const Json& value) { return read_value<MetricPolicy>(value); }
Expected<LogContract> LogContract::deserialize(const Json& value) { return read_value<LogContract>(value); }
Expected<DataStream> DataStream::deserialize(const Json& value) { return read_value<DataStream>(value); }

}  // namespace wm::spec
