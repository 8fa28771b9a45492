#include "wm/spec/fabric_destination.hpp"

#include "wm/spec/reader.hpp"

namespace wm::spec {

// Each field carries its reading rule and when the writer leaves it out: an
// optional field when unset, a defaulted one when it holds its default.

const RecordDef<DestinationTls>& DestinationTls::schema() {
    static const RecordDef<DestinationTls> def{
        "DestinationTls",
        {
            optional("caFile", &DestinationTls::ca_file),
            defaulted("verifyCertificate", &DestinationTls::verify_certificate, true),
            defaulted("verifyHostname", &DestinationTls::verify_hostname, true),
        },
    };
    return def;
}

const RecordDef<DestinationAuth>& DestinationAuth::schema() {
    static const RecordDef<DestinationAuth> def{
        "DestinationAuth",
        {
            optional("strategy", &DestinationAuth::strategy),
            optional("username", &DestinationAuth::username),
            optional("password", &DestinationAuth::password),
            optional("token", &DestinationAuth::token),
            optional("saslMechanism", &DestinationAuth::sasl_mechanism),
        },
    };
    return def;
}

const RecordDef<DestinationRing>& DestinationRing::schema() {
    static const RecordDef<DestinationRing> def{
        "DestinationRing",
        {
            defaulted("endpoints", &DestinationRing::endpoints).always_written(),
            defaulted("criticality", &DestinationRing::criticality).alias("tiers"),
            defaulted("realms", &DestinationRing::realms),
            defaulted("tenants", &DestinationRing::tenants),
            optional("tenantTemplate", &DestinationRing::tenant_template),
            optional("tls", &DestinationRing::tls),
            optional("auth", &DestinationRing::auth),
            defaulted("sheddable", &DestinationRing::sheddable, false),
        },
    };
    return def;
}

const RecordDef<RetentionTier>& RetentionTier::schema() {
    static const RecordDef<RetentionTier> def{
        "RetentionTier",
        {
            required("duration", &RetentionTier::duration),
            defaulted("downsampling", &RetentionTier::downsampling, true),
            optional("compactorPolicy", &RetentionTier::compactor_policy),
            defaulted("tenants", &RetentionTier::tenants),
        },
    };
    return def;
}

const RecordDef<Destination>& Destination::schema() {
    static const RecordDef<Destination> def{
        "Destination",
        {
            required("kind", &Destination::kind),
            optional("environment", &Destination::environment),
            optional("connection", &Destination::connection),
            optional("tenantFormat", &Destination::tenant_format),
            defaulted("rings", &Destination::rings),
            defaulted("retentions", &Destination::retentions),
            defaulted("tenantOverrides", &Destination::tenant_overrides),
        },
    };
    return def;
}

Expected<std::optional<DestinationTls>> DestinationTls::deserialize(const Json& value) {
    return read_value<std::optional<DestinationTls>>(value);
}
Expected<std::optional<DestinationAuth>> DestinationAuth::deserialize(const Json& value) {
    return read_value<std::optional<DestinationAuth>>(value);
}
Expected<DestinationRing> DestinationRing::deserialize(const Json& value) {
    return read_value<DestinationRing>(value);
}
Expected<RetentionTier> RetentionTier::deserialize(const Json& value) { return read_value<RetentionTier>(value); }
Expected<Destination> Destination::deserialize(const Json& value) { return read_value<Destination>(value); }

}  // namespace wm::spec
