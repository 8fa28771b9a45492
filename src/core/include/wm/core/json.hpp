#pragma once
// JSON text: the one writer and the one strict reader of the system, and the
// lookup helpers used on replies. Member access never throws: the helpers give
// a pointer or nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "wm/core/json_fwd.hpp"
#include "wm/core/result.hpp"

namespace wm::json {

// Compact form: no white space between tokens.
std::string to_compact(const Json& value);
// Pretty form: two-space indent, "key": value, empty containers as [] and {}.
std::string to_pretty(const Json& value);

// Where and why reading stopped; text() is "{message} at line {line} column {column}".
struct ReadError {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;
    std::string text() const;
};

struct ReadOptions {
    std::size_t max_depth = 128;  // 128 nested arrays and objects fail with "recursion limit exceeded"
};

// Reads exactly one JSON value; only white space may follow it.
Result<Json> parse(std::string_view text, const ReadOptions& options = {});
// The same, with the error's parts kept apart.
std::optional<Json> parse(std::string_view text, ReadError& error, const ReadOptions& options = {});

// Lookup helpers: null / nothing when `value` is not an object, the member is
// missing or it has another type.
const Json* member(const Json& value, std::string_view key);
const Json* object_member(const Json& value, std::string_view key);
const Json* array_member(const Json& value, std::string_view key);
std::optional<std::string_view> string_member(const Json& value, std::string_view key);
std::optional<bool> bool_member(const Json& value, std::string_view key);
std::optional<std::int64_t> i64_member(const Json& value, std::string_view key);
std::optional<std::uint64_t> u64_member(const Json& value, std::string_view key);
std::optional<double> f64_member(const Json& value, std::string_view key);

}  // namespace wm::json
