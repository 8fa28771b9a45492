#pragma once
// The checks that run over a parsed configuration before parse_lscl_config
// returns it. Each returns the first failure, or nothing.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "conditions.hpp"
#include "wm/importers/logstash/parser.hpp"
#include "wm/importers/logstash/tree.hpp"

namespace wm::importers::logstash {

using LsclCheckResult = std::optional<LsclParseError>;

struct LsclCheckContext {
    std::string_view text;
    const LsclConditionTable& conditions;
    std::unordered_set<std::string> ids;  // plugin ids of the whole file
    bool support_escapes = false;
};

LsclCheckResult check_lscl_items(LsclCheckContext& context, const std::vector<LsclItem>& items,
                                 LsclSectionKind kind);
// `kind` is empty for a plugin written as a value.
LsclCheckResult check_lscl_plugin(LsclCheckContext& context, const LsclPlugin& plugin,
                                  std::optional<LsclSectionKind> kind);
// Every failure inside the value is reported at `position`.
LsclCheckResult check_lscl_value(LsclCheckContext& context, const LsclValue& value, std::size_t position);
LsclCheckResult check_lscl_condition(LsclCheckContext& context, const LsclCondition& condition);
LsclCheckResult check_lscl_number(LsclCheckContext& context, std::string_view number, std::size_t position);

// The settings named exactly "codec", in source order.
std::vector<const LsclSetting*> collect_codec_settings(const LsclPlugin& plugin);

// Same kind and same content; plugins must also sit at the same offsets, so
// two plugin values written at different places never compare equal.
bool lscl_values_equal(const LsclValue& a, const LsclValue& b);

}  // namespace wm::importers::logstash
