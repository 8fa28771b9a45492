#include "wm/output/value_lists.hpp"

namespace wm {

namespace {

constexpr std::array<std::string_view, 2> kOutputFormatNames = {"table", "json"};
constexpr std::array<std::string_view, 6> kEnrollKindNames = {"telegraf", "vector",  "logstash",
                                                              "alloy",    "otelcol", "wendlemarch-agent"};
constexpr std::array<std::string_view, 2> kEnrollFormatNames = {"env", "plist"};
constexpr std::array<std::string_view, 3> kReviewDecisionNames = {"approve", "reject", "comment"};

template <class E>
std::vector<std::string> names_of(std::span<const E> values) {
    std::vector<std::string> out;
    out.reserve(values.size());
    for (E v : values) out.emplace_back(value_name(v));
    return out;
}

template <class E, std::size_t N>
std::optional<E> find_by_name(const std::array<E, N>& values, std::string_view text) {
    for (E v : values) {
        if (value_name(v) == text) return v;
    }
    return std::nullopt;
}

}  // namespace

std::string_view value_name(OutputFormat value) { return kOutputFormatNames[static_cast<std::size_t>(value)]; }
std::string_view value_name(EnrollKind value) { return kEnrollKindNames[static_cast<std::size_t>(value)]; }
std::string_view value_name(EnrollFormat value) { return kEnrollFormatNames[static_cast<std::size_t>(value)]; }
std::string_view value_name(ReviewDecision value) { return kReviewDecisionNames[static_cast<std::size_t>(value)]; }
std::string_view value_name(AgentKind value) { return agent_kind_name(value); }

std::vector<std::string> possible_value_names(std::span<const OutputFormat> values) { return names_of(values); }
std::vector<std::string> possible_value_names(std::span<const EnrollKind> values) { return names_of(values); }
std::vector<std::string> possible_value_names(std::span<const EnrollFormat> values) { return names_of(values); }
std::vector<std::string> possible_value_names(std::span<const ReviewDecision> values) { return names_of(values); }
std::vector<std::string> possible_value_names(std::span<const AgentKind> values) { return names_of(values); }

template <>
std::optional<OutputFormat> value_from_name<OutputFormat>(std::string_view text) { return find_by_name(kOutputFormats, text); }
template <>
std::optional<EnrollKind> value_from_name<EnrollKind>(std::string_view text) { return find_by_name(kEnrollKinds, text); }
template <>
std::optional<EnrollFormat> value_from_name<EnrollFormat>(std::string_view text) { return find_by_name(kEnrollFormats, text); }
template <>
std::optional<ReviewDecision> value_from_name<ReviewDecision>(std::string_view text) { return find_by_name(kReviewDecisions, text); }
template <>
std::optional<AgentKind> value_from_name<AgentKind>(std::string_view text) { return find_by_name(kAgentKinds, text); }

}  // namespace wm
