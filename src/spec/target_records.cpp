#include "wm/spec/target_records.hpp"

#include <array>

#include "wm/spec/reader.hpp"

namespace wm::spec {

namespace {
constexpr std::array<std::string_view, 2> kTargetKeyNames = {"address", "name"};
constexpr std::array<std::string_view, 2> kWapiObjectNames = {"ipv4address", "record:host"};
}  // namespace

std::span<const std::string_view> EnumTraits<TargetKey>::names() { return kTargetKeyNames; }
std::span<const std::string_view> EnumTraits<WapiObject>::names() { return kWapiObjectNames; }

const RecordDef<UsableBy>& UsableBy::schema() {
    static const RecordDef<UsableBy> def{"UsableBy", {defaulted("teams", &UsableBy::teams).always_written()}};
    return def;
}

const RecordDef<TargetLimits>& TargetLimits::schema() {
    static const RecordDef<TargetLimits> def{
        "TargetLimits",
        {
            optional("removedPercent", &TargetLimits::removed_percent),
            optional("removedMin", &TargetLimits::removed_min),
        },
    };
    return def;
}

const RecordDef<HostsSource>& HostsSource::schema() {
    static const RecordDef<HostsSource> def{"HostsSource", {required("selector", &HostsSource::selector)}};
    return def;
}

const RecordDef<TargetSource>& TargetSource::schema() {
    static const RecordDef<TargetSource> def{
        "TargetSource",
        {
            optional("connection", &TargetSource::connection),
            optional("object", &TargetSource::object),
            optional("networkView", &TargetSource::network_view),
            defaulted("networks", &TargetSource::networks),
            defaulted("networkAttrs", &TargetSource::network_attrs),
            optional("name", &TargetSource::name),
            optional("dnsView", &TargetSource::dns_view),
            optional("hosts", &TargetSource::hosts),
        },
    };
    return def;
}

const RecordDef<Targets>& Targets::schema() {
    // usableBy is written when it names a team, key only when it is "name",
    // limits when either limit is set: each is the default otherwise.
    static const RecordDef<Targets> def{
        "Targets",
        {
            defaulted("usableBy", &Targets::usable_by),
            defaulted("key", &Targets::key, TargetKey::Address),
            defaulted("attrs", &Targets::attrs),
            defaulted("max", &Targets::max, std::uint32_t{1000}).always_written(),
            defaulted("limits", &Targets::limits),
            required("source", &Targets::source),
        },
    };
    return def;
}

}  // namespace wm::spec
