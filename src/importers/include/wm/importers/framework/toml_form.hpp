#pragma once
// Spec values written as plain TOML, for documents that the canonical writer
// does not take (they failed validation) and for values shown as TOML text.

#include <string>
#include <string_view>
#include <vector>

#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::importers {

// A table as a TOML document: keys of every table in ascending byte order,
// plain keys before sub-tables. Fails with not_toml for a value that is not
// a table and for an unsigned integer beyond the signed 64-bit range.
Expected<std::string> plain_toml_text(const Json& table);

// One value as TOML writes it (12, true, 1.5, "text", [1, 2], { a = 1 }); a
// string is quoted, a kept date-time (a binary value) is its TOML text, and
// null, which TOML lacks, gives "null".
std::string toml_value_text(const Json& value);

// TOML date-times (kept as binary values by the agent-configuration reader)
// have no spec value: each one inside the option table `options` of the
// instance `instance_key` becomes its TOML text, with the warning "{key}:
// option {path} is a TOML date-time; imported as text" (path dotted, array
// elements by index).
void date_times_as_text(Json& options, std::string_view instance_key, std::vector<std::string>& warnings);

}  // namespace wm::importers
