#pragma once
// The closed value sets of the command line and their names, in declaration
// order (the order in which help and the parser's invalid-value error list
// them). A value's code is its position.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/kinds.hpp"

namespace wm {

enum class OutputFormat { Table, Json };
enum class EnrollKind { Telegraf, Vector, Logstash, Alloy, Otelcol, WendlemarchAgent };
enum class EnrollFormat { Env, Plist };
enum class ReviewDecision { Approve, Reject, Comment };

inline constexpr std::array<OutputFormat, 2> kOutputFormats = {OutputFormat::Table, OutputFormat::Json};
inline constexpr std::array<EnrollKind, 6> kEnrollKinds = {EnrollKind::Telegraf, EnrollKind::Vector,
                                                           EnrollKind::Logstash, EnrollKind::Alloy,
                                                           EnrollKind::Otelcol,  EnrollKind::WendlemarchAgent};
inline constexpr std::array<EnrollFormat, 2> kEnrollFormats = {EnrollFormat::Env, EnrollFormat::Plist};
inline constexpr std::array<ReviewDecision, 3> kReviewDecisions = {ReviewDecision::Approve, ReviewDecision::Reject,
                                                                   ReviewDecision::Comment};

std::string_view value_name(OutputFormat value);
std::string_view value_name(EnrollKind value);
std::string_view value_name(EnrollFormat value);
std::string_view value_name(ReviewDecision value);
std::string_view value_name(AgentKind value);

// The names of the given values, in the order given.
std::vector<std::string> possible_value_names(std::span<const OutputFormat> values);
std::vector<std::string> possible_value_names(std::span<const EnrollKind> values);
std::vector<std::string> possible_value_names(std::span<const EnrollFormat> values);
std::vector<std::string> possible_value_names(std::span<const ReviewDecision> values);
std::vector<std::string> possible_value_names(std::span<const AgentKind> values);

// All names of an enum, in declaration order.
template <class E>
std::vector<std::string> all_value_names();
template <>
inline std::vector<std::string> all_value_names<OutputFormat>() { return possible_value_names(std::span<const OutputFormat>(kOutputFormats)); }
template <>
inline std::vector<std::string> all_value_names<EnrollKind>() { return possible_value_names(std::span<const EnrollKind>(kEnrollKinds)); }
template <>
inline std::vector<std::string> all_value_names<EnrollFormat>() { return possible_value_names(std::span<const EnrollFormat>(kEnrollFormats)); }
template <>
inline std::vector<std::string> all_value_names<ReviewDecision>() { return possible_value_names(std::span<const ReviewDecision>(kReviewDecisions)); }
template <>
inline std::vector<std::string> all_value_names<AgentKind>() { return possible_value_names(std::span<const AgentKind>(kAgentKinds)); }

// The value whose name equals `text` exactly, or none.
template <class E>
std::optional<E> value_from_name(std::string_view text);

}  // namespace wm
