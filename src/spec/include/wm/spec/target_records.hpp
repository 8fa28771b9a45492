#pragma once
// The records of a Targets document: the target set, the teams that may use
// it, its removal limits and where its targets come from. UsableBy is shared
// with published inputs.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/selector.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

// Which field of a target identifies it within its set.
enum class TargetKey { Address, Name };
// The kind of Infoblox object a query reads.
enum class WapiObject { Ipv4address, RecordHost };

template <>
struct EnumTraits<TargetKey> {
    static std::span<const std::string_view> names();
};
template <>
struct EnumTraits<WapiObject> {
    static std::span<const std::string_view> names();
};

struct UsableBy {
    std::vector<std::string> teams;

    static const RecordDef<UsableBy>& schema();
    bool operator==(const UsableBy&) const = default;
};

struct TargetLimits {
    std::optional<std::uint32_t> removed_percent;
    std::optional<std::uint32_t> removed_min;

    static const RecordDef<TargetLimits>& schema();
    bool operator==(const TargetLimits&) const = default;
};

struct HostsSource {
    LabelSelector selector;

    static const RecordDef<HostsSource>& schema();
    bool operator==(const HostsSource&) const = default;
};

struct TargetSource {
    std::optional<std::string> connection;
    std::optional<WapiObject> object;
    std::optional<std::string> network_view;
    std::vector<std::string> networks;
    std::map<std::string, std::string> network_attrs;
    std::optional<std::string> name;
    std::optional<std::string> dns_view;
    std::optional<HostsSource> hosts;

    static const RecordDef<TargetSource>& schema();
    bool operator==(const TargetSource&) const = default;
};

struct Targets {
    UsableBy usable_by;
    TargetKey key = TargetKey::Address;
    std::map<std::string, std::string> attrs;
    std::uint32_t max = 1000;
    TargetLimits limits;
    TargetSource source;

    static const RecordDef<Targets>& schema();
    bool operator==(const Targets&) const = default;
};

}  // namespace wm::spec
