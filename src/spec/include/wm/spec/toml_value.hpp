#pragma once
// The text of one spec file as a spec value tree. The work a hostile or broken
// file can cause is bounded: at most 1 MiB of text, strings of at most 256 KiB,
// 10,000 table keys in all and values at most 32 levels below the root table.
// Values without a faithful form in the tree (nan, inf, date-times) are refused.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::spec {

inline constexpr std::size_t kMaxSpecFileBytes = 1'048'576;
inline constexpr std::size_t kMaxSpecStringBytes = 262'144;
inline constexpr std::size_t kMaxSpecKeys = 10'000;
inline constexpr std::size_t kMaxSpecDepth = 32;

// The root table as an object (keys in byte order; non-negative integers
// unsigned, negative ones signed, floats kept apart), or the first fault: an
// error whose message is the fault's text, with the line of a TOML syntax
// error as its position payload (SpecSyntaxError::of gives both).
Expected<Json> read_spec_toml(std::string_view text);

// The failure of the conversion as a record. `line` (1-based) is set only for
// TOML syntax errors.
struct SpecSyntaxError {
    std::string message;
    std::optional<std::uint32_t> line;

    static SpecSyntaxError of(const Error& error);
};

// Deprecated: the variant form; use read_spec_toml.
std::variant<Json, SpecSyntaxError> parse_spec_toml(std::string_view text);

}  // namespace wm::spec
