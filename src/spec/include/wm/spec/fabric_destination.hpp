#pragma once
// The record of a Destination document: one back end that the data fabric
// delivers to, with its ingest rings (endpoints, tenants, TLS, credentials)
// and retention tiers. Reading judges form only; names, endpoints and
// durations are kept as written and judged by the checks.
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
#include "wm/spec/record_fwd.hpp"
#include "wm/spec/value_forms.hpp"

namespace wm::spec {

struct DestinationTls {
    std::optional<std::string> ca_file;
    bool verify_certificate = true;
    bool verify_hostname = true;

    static const RecordDef<DestinationTls>& schema();
    // Null gives nothing; any other value is read as the record.
    static Expected<std::optional<DestinationTls>> deserialize(const Json& value);
    bool operator==(const DestinationTls&) const = default;
};

// Credentials of a ring. Passwords and tokens are references to Secret
// documents, never the values themselves.
struct DestinationAuth {
    std::optional<std::string> strategy;
    std::optional<std::string> username;
    std::optional<SecretRef> password;
    std::optional<SecretRef> token;
    std::optional<std::string> sasl_mechanism;

    static const RecordDef<DestinationAuth>& schema();
    // Null gives nothing; any other value is read as the record.
    static Expected<std::optional<DestinationAuth>> deserialize(const Json& value);
    bool operator==(const DestinationAuth&) const = default;
};

struct DestinationRing {
    std::map<std::string, std::string> endpoints;  // by endpoint name
    std::vector<std::string> criticality;          // also read from `tiers`
    std::vector<std::string> realms;
    std::vector<std::string> tenants;
    std::optional<std::string> tenant_template;
    std::optional<DestinationTls> tls;
    std::optional<DestinationAuth> auth;
    bool sheddable = false;

    static const RecordDef<DestinationRing>& schema();
    static Expected<DestinationRing> deserialize(const Json& value);
    bool operator==(const DestinationRing&) const = default;
};

struct RetentionTier {
    std::string duration;  // a duration text
    bool downsampling = true;
    std::optional<std::string> compactor_policy;
    std::vector<std::string> tenants;

    static const RecordDef<RetentionTier>& schema();
    static Expected<RetentionTier> deserialize(const Json& value);
    bool operator==(const RetentionTier&) const = default;
};

struct Destination {
    DestinationKind kind = DestinationKind::Thanos;
    std::optional<std::string> environment;
    std::optional<std::string> connection;
    std::optional<std::string> tenant_format;
    std::map<std::string, DestinationRing> rings;      // by ring name
    std::map<std::string, RetentionTier> retentions;   // by tier name
    std::map<std::string, std::string> tenant_overrides;

    static const RecordDef<Destination>& schema();
    // The `spec` value of a Destination document; the failure text is
    // "{path}: {message}", or the message alone at the root.
    static Expected<Destination> deserialize(const Json& value);
    bool operator==(const Destination&) const = default;
};

}  // namespace wm::spec
