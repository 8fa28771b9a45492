#include "wm/spec/fabric_enums.hpp"

#include <array>

namespace wm::spec {

namespace {
constexpr std::array<std::string_view, 3> kSignalKindNames = {"metrics", "logs", "traces"};
constexpr std::array<std::string_view, 2> kPolicyModeNames = {"enforce", "observe"};
constexpr std::array<std::string_view, 3> kDeliveryModeNames = {"ack-blocking", "buffered-drop-newest",
                                                                 "disk-buffered"};
constexpr std::array<std::string_view, 9> kDestinationKindNames = {
    "thanos", "prometheus", "tempo", "elasticsearch", "kafka", "logstash", "otlp", "loki", "grafana-cloud",
};
}  // namespace

std::span<const std::string_view> EnumTraits<SignalKind>::names() { return kSignalKindNames; }
std::span<const std::string_view> EnumTraits<PolicyMode>::names() { return kPolicyModeNames; }
std::span<const std::string_view> EnumTraits<DeliveryMode>::names() { return kDeliveryModeNames; }
std::span<const std::string_view> EnumTraits<DestinationKind>::names() { return kDestinationKindNames; }

std::string_view signal_kind_name(SignalKind kind) { return kSignalKindNames.at(static_cast<std::size_t>(kind)); }
std::string_view policy_mode_name(PolicyMode mode) { return kPolicyModeNames.at(static_cast<std::size_t>(mode)); }
std::string_view delivery_mode_name(DeliveryMode mode) {
    return kDeliveryModeNames.at(static_cast<std::size_t>(mode));
}
std::string_view destination_kind_name(DestinationKind kind) {
    return kDestinationKindNames.at(static_cast<std::size_t>(kind));
}

}  // namespace wm::spec
