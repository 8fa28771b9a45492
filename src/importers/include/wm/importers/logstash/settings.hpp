#pragma once
// Plugin settings of a parsed Logstash configuration as spec values.
//
// Barewords stay strings unless `booleans` turns exactly true and false into
// booleans; quoted strings are unescaped under `support_escapes`; numbers
// become a signed 64-bit integer, else a finite double, else their text. A
// setting given twice is merged with the earlier one (merge_repeated_setting):
// arrays grow, objects merge key by key, equal scalars stay one value, and
// anything else becomes the array of both.

#include <string>
#include <utility>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/importers/logstash/tree.hpp"

namespace wm::importers::logstash {

// An object keyed by setting name (a quoted name without its quotes).
Json lscl_settings_to_json(const std::vector<LsclSetting>& settings, bool support_escapes, bool booleans);
Json lscl_value_to_json(const LsclValue& value, bool support_escapes, bool booleans);
Json merge_repeated_setting(Json earlier, Json later);
// The entries of a hash as key/value pairs in source order; a later entry
// wins where two keys end up equal.
std::vector<std::pair<std::string, Json>> lscl_hash_to_json(const LsclHash& hash, bool support_escapes,
                                                            bool booleans);

}  // namespace wm::importers::logstash
