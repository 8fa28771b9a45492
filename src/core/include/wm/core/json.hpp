#pragma once
// JSON text: the one writer and the one strict reader of the system, and the
// lookup helpers used on replies. Member access never throws: the helpers give
// a pointer or nothing.
//
// Reading comes in two layers. parse() turns a text into a wm::Json (a
// repeated key keeps its last value). PullReader is the pull reader underneath it:
// strict record readers walk objects and arrays with it, see every member in
// text order (duplicates included) and raise their own errors ("missing field
// `x`", "invalid type: ..., expected ...") with the position where reading
// stopped, in the same form as the syntax errors.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::json {

// Compact form: no white space between tokens.
std::string to_compact(const Json& value);
// Pretty form: two-space indent, "key": value, empty containers as [] and {}.
std::string to_pretty(const Json& value);

// The same, appended to `out`.
void append_compact(std::string& out, const Json& value);
void append_pretty(std::string& out, const Json& value);
// The pretty form as it stands `level` containers deep in a pretty text: its
// inner lines indented by 2 * (level + 1) blanks, its closing bracket by
// 2 * level (the first line is not indented).
void append_pretty(std::string& out, const Json& value, int level);
// A JSON string literal: quotes, the required escapes, other bytes unchanged.
void append_string_literal(std::string& out, std::string_view text);
std::string string_literal(std::string_view text);
// A double as the writer prints it: the shortest text that reads back to the
// same double, plain decimal with ".0" on whole values, exponent notation
// ("1e16", "1.5e-7") for very large and very small magnitudes; "null" when the
// value is not finite.
std::string double_text(double value);
// The shortest round-trip digits always in plain decimal notation, with ".0"
// on whole values ("1e21" is a 1, 21 zeros and ".0"); "inf", "-inf", "NaN"
// for non-finite values.
std::string double_positional_text(double value);

// Where and why reading stopped; text() is "{message} at line {line} column {column}"
// (the message alone when line is 0, i.e. no position is known). A failed
// read returns an error whose message is text() and whose payload is this
// record (ReadError::of finds it).
struct ReadError final : ErrorPayload {
    std::string message;
    std::size_t line = 0;
    std::size_t column = 0;

    ReadError() = default;
    ReadError(std::string message, std::size_t line, std::size_t column)
        : message(std::move(message)), line(line), column(column) {}

    std::string text() const;
    Error to_error() const;
    static const ReadError* of(const Error& error) { return error.find_payload<ReadError>(); }
};

struct ReadOptions {
    std::size_t max_depth = 128;  // 128 nested arrays and objects fail with "recursion limit exceeded"
};

// Reads exactly one JSON value; only white space may follow it.
Expected<Json> parse(std::string_view text, const ReadOptions& options = {});
// Reads one JSON value after optional white space at the start of `text`;
// `end` receives the offset just after the value. What follows is not looked at.
Expected<Json> parse_prefix(std::string_view text, std::size_t& end, const ReadOptions& options = {});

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

// ---------------------------------------------------------------------------
// Pull reader

// A place in the text: line from 1; column is the byte count from the start
// of the line up to and including the byte in question (0 right after a line
// feed).
struct Position {
    std::size_t line = 1;
    std::size_t column = 0;
};

// Thrown by PullReader; carries the error with its position.
class ReadFailure : public std::exception {
public:
    explicit ReadFailure(ReadError error);
    const ReadError& error() const { return error_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    ReadError error_;
    std::string text_;
};

// What comes next in the text.
enum class Token { End, Null, True, False, Number, String, Array, Object, Other };

// Reads one JSON text step by step. Every failure throws ReadFailure. Syntax
// errors are placed like this: at the offending byte when it was only looked
// at, at the last byte taken when it was consumed. Errors made by the caller
// (error(), invalid_type()) are placed at the last byte taken, i.e. where
// reading stopped.
//
// Object walk:  begin_object(); while (auto key = next_key()) { ...read the value... } end_object();
// Array walk:   begin_array();  while (next_element()) { ...read the value... } end_array();
// The colon after a key is taken by whatever reads the member's value next; a
// member value or element left unread is skipped by the next call to
// next_key/end_object or next_element/end_array.
//
// Record readers raise "duplicate field `x`" right after next_key(), and
// "missing field `x`" / "invalid length n, expected ..." after end_object() /
// end_array(), so that the position is the one a strict reader reports.
class PullReader {
public:
    explicit PullReader(std::string_view text, const ReadOptions& options = {});

    // Skips white space and tells what comes next without taking it.
    Token peek();

    // Bytes taken so far.
    std::size_t offset() const { return index_; }
    // Of the last byte taken (where reading stopped).
    Position position() const;
    // Of the next byte (the last byte of the text at the end).
    Position peek_position() const;

    ReadError error(std::string message) const;       // at position()
    ReadError peek_error(std::string message) const;  // at peek_position()
    [[noreturn]] void fail(std::string message) const { throw ReadFailure(error(std::move(message))); }

    // Objects. begin_object fails with "invalid type: {}, expected {expected}"
    // when the next value is not an object.
    void begin_object(std::string_view expected = "a map");
    // The next key, or nothing at the closing brace (left for end_object).
    std::optional<std::string> next_key();
    // Takes the closing brace; anything else left in the object is an error.
    void end_object();

    // Arrays. next_element tells whether another element follows.
    void begin_array(std::string_view expected = "a sequence");
    bool next_element();
    // Takes the closing bracket; an element not announced by next_element
    // fails with "trailing characters" (or "trailing comma"), which is how a
    // positional record with too many elements is refused.
    void end_array();

    // Whole values.
    Json read_value();
    void skip_value();
    // Takes a null if one comes next.
    bool take_null();

    // Typed scalars: a value of another type fails with
    // "invalid type: {found}, expected {expected}"; an integer outside the
    // range with "invalid value: integer `{}`, expected {expected}".
    std::string read_string(std::string_view expected = "a string");
    bool read_bool(std::string_view expected = "a boolean");
    std::int64_t read_i64(std::string_view expected = "i64",
                          std::int64_t min = std::numeric_limits<std::int64_t>::min(),
                          std::int64_t max = std::numeric_limits<std::int64_t>::max());
    std::uint64_t read_u64(std::string_view expected = "u64",
                          std::uint64_t max = std::numeric_limits<std::uint64_t>::max());
    double read_f64(std::string_view expected = "f64");

    // Takes the next value (a scalar; containers are only looked at) and
    // fails with "invalid type: {found}, expected {expected}".
    [[noreturn]] void invalid_type(std::string_view expected);

    // After the top-level value: only white space may remain, else
    // "trailing characters".
    void finish();

private:
    int peek_byte();  // after white space; -1 at the end
    void settle();    // takes a pending ':' after a key
    Position position_of(std::size_t index) const;
    void enter_container();
    Json read_number();
    std::string read_string_body();
    std::uint32_t read_hex4();
    void expect_ident(std::string_view rest);

    std::string_view text_;
    std::size_t index_ = 0;
    std::size_t remaining_depth_;
    std::vector<bool> first_;  // per open container: no member read yet
    bool colon_pending_ = false;
    bool value_pending_ = false;  // a member or element was announced and not read yet
    // Line bookkeeping cache for positions (they are asked in increasing order).
    mutable std::size_t cache_index_ = 0;
    mutable std::size_t cache_line_ = 1;
    mutable std::size_t cache_line_start_ = 0;
};

// The former name, kept while code written against it lands; use PullReader.
using Reader = PullReader;

// The "found" part of a type or value error: "null", "boolean `true`",
// "integer `5`", "floating point `2.0`", "string \"x\"" (quoted form),
// "sequence", "map".
std::string unexpected_text(const Json& value);

// Runs `read(reader)` over `text` and then requires that only white space
// follows; a ReadFailure becomes the error.
template <class F>
auto read_strict(std::string_view text, F&& read, const ReadOptions& options = {})
    -> Expected<decltype(read(std::declval<PullReader&>()))> {
    try {
        PullReader reader(text, options);
        auto value = read(reader);
        reader.finish();
        return value;
    } catch (const ReadFailure& failure) {
        return failure.error();
    }
}

}  // namespace wm::json
