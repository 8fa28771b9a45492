#pragma once
// The one road by which TOML text becomes a value tree: spec files, the
// configuration file and imported agent configurations all read through it.
// The work a hostile or broken text can cause is bounded before and while it
// is read: the size of the text, the length of strings, the number of table
// keys and the depth of nesting (the TOML library itself recurses, so a deep
// text is refused before it parses).
//
// Values: strings stay strings, integers of 0 or more become unsigned and
// negative ones signed, floats stay floats (nan and inf are refused), tables
// become objects (keys in byte order), arrays arrays. TOML date-times have no
// value form: they are refused, or kept as opaque values (see TomlDateTimes).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm {

struct TomlLimits {
    std::size_t max_bytes = 1'048'576;        // "file is {} bytes, the limit is {}"
    std::size_t max_string_bytes = 262'144;   // "string of {} bytes, the limit is {}"
    std::size_t max_keys = 10'000;            // "more than {} keys", all tables together
    std::size_t max_depth = 32;               // "nesting deeper than {}", the root table at depth 0
};

enum class TomlDateTimes {
    // "datetime {} is not supported; quote it as a string".
    Refuse,
    // Kept as a binary value holding the TOML text of the date-time, so a
    // reader that wants a string, number or table sees a value of another
    // type, and one that ignores the key is not bothered by it.
    Opaque,
};

struct TomlReadOptions {
    TomlLimits limits;
    TomlDateTimes date_times = TomlDateTimes::Refuse;
};

// Attached to the error of a text the TOML reader refuses: where the fault
// starts (1-based). The error's message is the reader's own description.
class TomlSyntaxPosition final : public ErrorPayload {
public:
    TomlSyntaxPosition(std::uint32_t line, std::uint32_t column) : line(line), column(column) {}
    std::uint32_t line;
    std::uint32_t column;
};

// The root table as an object, or the first fault as a plain error: a syntax
// error carries a TomlSyntaxPosition, the limit and value errors carry none.
Expected<Json> read_toml(std::string_view text, const TomlReadOptions& options = {});

}  // namespace wm
