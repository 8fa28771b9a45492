// The rules of DataStream and Destination documents that reading does not
// enforce. A stream's policy fits its signal; its producers have unique names,
// fleet producers a selector, and well-formed ports, durations and secret
// names. A destination has an ingest ring (or, on Grafana Cloud, a
// connection), every ring an endpoint and well-formed secret names, every
// retention tier a duration.

#include <set>
#include <string>

#include "kind_rules.hpp"
#include "wm/core/duration.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/fabric_destination.hpp"
#include "wm/spec/fabric_stream.hpp"

namespace wm::spec {

namespace {

// A finding, "{subject}{the name}", when `ref` is set and names no word identifier.
void check_secret_ref(const SecretRef* ref, std::string_view file, std::string_view code, std::string_view subject,
                      Findings& findings) {
    if (ref && !is_word_identifier(ref->secret_ref)) {
        add_finding(findings, file, code, std::string(subject) + quoted(ref->secret_ref));
    }
}

const SecretRef* get(const std::optional<SecretRef>& ref) { return ref ? &*ref : nullptr; }

void check_producer(std::string_view file, const StreamProducer& producer, std::set<std::string, std::less<>>& names,
                    Findings& findings) {
    std::string p = quoted(producer.name);
    if (unicode::trim(producer.name).empty()) {
        add_finding(findings, file, "stream.producer", "producer name must not be empty", "spec.producers");
    } else if (!names.insert(producer.name).second) {
        add_finding(findings, file, "stream.producer_duplicate", "duplicate producer name " + p, "spec.producers");
    }
    if (producer.kind == ProducerKind::Fleet && !producer.selector) {
        add_finding(findings, file, "stream.producer_selector", "fleet producer " + p + " requires a selector",
                    "spec.producers");
    }
    if (const auto& ingress = producer.ingress) {
        if (ingress->port && *ingress->port == 0) {
            add_finding(findings, file, "stream.port", "producer " + p + ": custom port must be 1..=65535");
        }
        if (ingress->auth) {
            check_secret_ref(&ingress->auth->password, file, "stream.secret",
                             "producer " + p + ": invalid password secretRef ", findings);
        }
    }
    if (const auto& delivery = producer.delivery) {
        if (delivery->timeout && !parse_duration(*delivery->timeout)) {
            add_finding(findings, file, "stream.delivery",
                        "producer " + p + ": invalid delivery.timeout " + quoted(*delivery->timeout));
        }
        check_secret_ref(get(delivery->tls_ca_secret), file, "stream.secret", "producer " + p + ": invalid tlsCaSecret ",
                         findings);
        check_secret_ref(get(delivery->api_key_secret), file, "stream.secret", "producer " + p + ": invalid apiKeySecret ",
                         findings);
    }
}

}  // namespace

void check_data_stream(std::string_view file, const DataStream& stream, Findings& findings) {
    if (stream.metric_policy && stream.signal != SignalKind::Metrics) {
        add_finding(findings, file, "stream.metric_policy", "metricPolicy is only valid for metrics streams",
                    "spec.metricPolicy");
    }
    if (stream.log_contract && stream.signal != SignalKind::Logs) {
        add_finding(findings, file, "stream.log_contract", "logContract is only valid for logs streams",
                    "spec.logContract");
    }
    std::set<std::string, std::less<>> names;
    for (const StreamProducer& producer : stream.producers) check_producer(file, producer, names, findings);
}

void check_destination(std::string_view file, const Destination& destination, Findings& findings) {
    bool cloud_connection = destination.kind == DestinationKind::GrafanaCloud && destination.connection;
    if (destination.rings.empty() && !cloud_connection) {
        add_finding(findings, file, "destination.rings",
                    "destination needs at least one ingest ring (or connection on grafana-cloud)", "spec.rings");
    }
    for (const auto& [name, ring] : destination.rings) {
        std::string n = quoted(name);
        if (ring.endpoints.empty()) {
            add_finding(findings, file, "destination.endpoints", "ring " + n + " needs at least one endpoint",
                        "spec.rings." + name + ".endpoints");
        }
        if (ring.auth) {
            check_secret_ref(get(ring.auth->password), file, "destination.secret",
                             "ring " + n + ": invalid password secretRef ", findings);
            check_secret_ref(get(ring.auth->token), file, "destination.secret", "ring " + n + ": invalid token secretRef ",
                             findings);
        }
    }
    for (const auto& [name, tier] : destination.retentions) {
        if (unicode::trim(tier.duration).empty()) {
            add_finding(findings, file, "destination.retention", "retention tier " + quoted(name) + " needs a duration",
                        "spec.retentions." + name);
        }
    }
}

}  // namespace wm::spec
