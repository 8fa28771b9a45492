#include "wm/core/json.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "string_escapes.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/utf8.hpp"

namespace wm::json {

// ---------------------------------------------------------------------------
// Writer

namespace {

// Shortest round-trip digits of a finite, non-zero double: value = 0.DIGITS x 10^point
// with DIGITS free of leading and trailing zeros; `point` is the decimal
// exponent just past the first digit ("kk": 10^(point-1) <= |value| < 10^point).
struct Digits {
    bool negative = false;
    std::string digits;
    int point = 0;
};

Digits shortest_digits(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    (void)ec;  // 64 bytes always suffice
    std::string_view s(buf, static_cast<std::size_t>(end - buf));
    Digits d;
    if (!s.empty() && s.front() == '-') {
        d.negative = true;
        s.remove_prefix(1);
    }
    const std::size_t e = s.find('e');
    for (char c : s.substr(0, e)) {
        if (c != '.') d.digits.push_back(c);
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    int exponent = 0;
    std::string_view exp = s.substr(e + 1);
    bool exp_negative = false;
    if (!exp.empty() && (exp.front() == '+' || exp.front() == '-')) {
        exp_negative = exp.front() == '-';
        exp.remove_prefix(1);
    }
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    d.point = (exp_negative ? -exponent : exponent) + 1;
    return d;
}

void append_zeros(std::string& out, int n) {
    if (n > 0) out.append(static_cast<std::size_t>(n), '0');
}

void append_double(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    const Digits d = shortest_digits(value);
    if (d.negative) out.push_back('-');
    const int length = static_cast<int>(d.digits.size());
    const int kk = d.point;
    const int k = kk - length;
    if (k >= 0 && kk <= 16) {
        out += d.digits;  // 1234e7 -> 12340000000.0
        append_zeros(out, k);
        out += ".0";
    } else if (kk > 0 && kk <= 16) {
        out.append(d.digits, 0, static_cast<std::size_t>(kk));  // 1234e-2 -> 12.34
        out.push_back('.');
        out.append(d.digits, static_cast<std::size_t>(kk));
    } else if (kk > -5 && kk <= 0) {
        out += "0.";  // 1234e-6 -> 0.001234
        append_zeros(out, -kk);
        out += d.digits;
    } else {
        out.push_back(d.digits[0]);  // 1e30, 1234e30 -> 1.234e33
        if (length > 1) {
            out.push_back('.');
            out.append(d.digits, 1);
        }
        out.push_back('e');
        out += std::to_string(kk - 1);
    }
}

void append_indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }

template <class Int>
void append_integer(std::string& out, Int v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    out.append(buf, end);
}

// `pretty`: two-space indent at `level`; otherwise compact.
void write_value(std::string& out, const Json& v, bool pretty, int level) {
    switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            out += "null";
            return;
        case Json::value_t::boolean:
            out += v.get<bool>() ? "true" : "false";
            return;
        case Json::value_t::number_unsigned:
            append_integer(out, v.get<std::uint64_t>());
            return;
        case Json::value_t::number_integer:
            append_integer(out, v.get<std::int64_t>());
            return;
        case Json::value_t::number_float:
            append_double(out, v.get<double>());
            return;
        case Json::value_t::string:
            append_string_literal(out, v.get_ref<const std::string&>());
            return;
        case Json::value_t::binary: {
            // Not produced by the system; written as an array of byte values.
            const auto& bytes = v.get_binary();
            Json array = Json::array();
            for (auto b : bytes) array.push_back(static_cast<std::uint64_t>(b));
            write_value(out, array, pretty, level);
            return;
        }
        case Json::value_t::array: {
            const auto& array = v.get_ref<const Json::array_t&>();
            if (array.empty()) {
                out += "[]";
                return;
            }
            out.push_back('[');
            bool first = true;
            for (const Json& element : array) {
                if (!first) out.push_back(',');
                first = false;
                if (pretty) {
                    out.push_back('\n');
                    append_indent(out, level + 1);
                }
                write_value(out, element, pretty, level + 1);
            }
            if (pretty) {
                out.push_back('\n');
                append_indent(out, level);
            }
            out.push_back(']');
            return;
        }
        case Json::value_t::object: {
            const auto& object = v.get_ref<const Json::object_t&>();
            if (object.empty()) {
                out += "{}";
                return;
            }
            out.push_back('{');
            bool first = true;
            for (const auto& [key, value] : object) {
                if (!first) out.push_back(',');
                first = false;
                if (pretty) {
                    out.push_back('\n');
                    append_indent(out, level + 1);
                }
                append_string_literal(out, key);
                out += pretty ? ": " : ":";
                write_value(out, value, pretty, level + 1);
            }
            if (pretty) {
                out.push_back('\n');
                append_indent(out, level);
            }
            out.push_back('}');
            return;
        }
    }
}

}  // namespace

void append_string_literal(std::string& out, std::string_view text) {
    detail::append_escaped_string(out, text, detail::EscapeStyle::Json);
}

std::string string_literal(std::string_view text) {
    std::string out;
    append_string_literal(out, text);
    return out;
}

std::string double_text(double value) {
    std::string out;
    append_double(out, value);
    return out;
}

std::string double_positional_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    const Digits d = shortest_digits(value);
    std::string out = d.negative ? "-" : "";
    const int length = static_cast<int>(d.digits.size());
    if (d.point >= length) {
        out += d.digits;
        append_zeros(out, d.point - length);
        out += ".0";
    } else if (d.point > 0) {
        out.append(d.digits, 0, static_cast<std::size_t>(d.point));
        out.push_back('.');
        out.append(d.digits, static_cast<std::size_t>(d.point));
    } else {
        out += "0.";
        append_zeros(out, -d.point);
        out += d.digits;
    }
    return out;
}

void append_compact(std::string& out, const Json& value) { write_value(out, value, false, 0); }
void append_pretty(std::string& out, const Json& value) { write_value(out, value, true, 0); }
void append_pretty(std::string& out, const Json& value, int level) { write_value(out, value, true, level); }

std::string to_compact(const Json& value) {
    std::string out;
    out.reserve(128);
    append_compact(out, value);
    return out;
}

std::string to_pretty(const Json& value) {
    std::string out;
    out.reserve(128);
    append_pretty(out, value);
    return out;
}

// ---------------------------------------------------------------------------
// Errors

std::string ReadError::text() const {
    if (line == 0) return message;
    return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

Error ReadError::to_error() const { return Error(text(), std::make_shared<const ReadError>(*this)); }

ReadFailure::ReadFailure(ReadError error) : error_(std::move(error)), text_(error_.text()) {}

// ---------------------------------------------------------------------------
// PullReader

namespace {

constexpr const char* kEofValue = "EOF while parsing a value";
constexpr const char* kEofList = "EOF while parsing a list";
constexpr const char* kEofObject = "EOF while parsing an object";
constexpr const char* kEofString = "EOF while parsing a string";
constexpr const char* kInvalidNumber = "invalid number";

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

PullReader::PullReader(std::string_view text, const ReadOptions& options)
    : text_(text), remaining_depth_(options.max_depth) {}

Position PullReader::position_of(std::size_t index) const {
    if (index < cache_index_) {
        cache_index_ = 0;
        cache_line_ = 1;
        cache_line_start_ = 0;
    }
    for (std::size_t i = cache_index_; i < index; ++i) {
        if (text_[i] == '\n') {
            ++cache_line_;
            cache_line_start_ = i + 1;
        }
    }
    cache_index_ = index;
    return Position{cache_line_, index - cache_line_start_};
}

Position PullReader::position() const { return position_of(index_); }

Position PullReader::peek_position() const { return position_of(std::min(text_.size(), index_ + 1)); }

ReadError PullReader::error(std::string message) const {
    const Position p = position();
    return ReadError{std::move(message), p.line, p.column};
}

ReadError PullReader::peek_error(std::string message) const {
    const Position p = peek_position();
    return ReadError{std::move(message), p.line, p.column};
}

int PullReader::peek_byte() {
    while (index_ < text_.size()) {
        const char c = text_[index_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return static_cast<unsigned char>(c);
        ++index_;
    }
    return -1;
}

void PullReader::settle() {
    if (!colon_pending_) return;
    colon_pending_ = false;
    const int c = peek_byte();
    if (c == ':') {
        ++index_;
        return;
    }
    throw ReadFailure(peek_error(c < 0 ? kEofObject : "expected `:`"));
}

Token PullReader::peek() {
    settle();
    switch (peek_byte()) {
        case -1: return Token::End;
        case 'n': return Token::Null;
        case 't': return Token::True;
        case 'f': return Token::False;
        case '"': return Token::String;
        case '[': return Token::Array;
        case '{': return Token::Object;
        case '-':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
            return Token::Number;
        default: return Token::Other;
    }
}

void PullReader::enter_container() {
    if (remaining_depth_ <= 1) throw ReadFailure(peek_error("recursion limit exceeded"));
    --remaining_depth_;
    ++index_;
    first_.push_back(true);
    value_pending_ = false;
}

void PullReader::begin_object(std::string_view expected) {
    settle();
    if (peek_byte() != '{') invalid_type(expected);
    enter_container();
}

std::optional<std::string> PullReader::next_key() {
    if (value_pending_) skip_value();  // the previous member's value was not wanted
    int c = peek_byte();
    if (c == '}') return std::nullopt;
    if (c == ',' && !first_.back()) {
        ++index_;
        c = peek_byte();
    } else if (c < 0) {
        throw ReadFailure(peek_error(kEofObject));
    } else if (first_.back()) {
        first_.back() = false;
    } else {
        throw ReadFailure(peek_error("expected `,` or `}`"));
    }
    if (c == '"') {
        ++index_;
        std::string key = read_string_body();
        colon_pending_ = true;
        value_pending_ = true;
        return key;
    }
    if (c == '}') throw ReadFailure(peek_error("trailing comma"));
    if (c < 0) throw ReadFailure(peek_error(kEofValue));
    throw ReadFailure(peek_error("key must be a string"));
}

void PullReader::end_object() {
    if (value_pending_) skip_value();
    const int c = peek_byte();
    if (c == '}') {
        ++index_;
        first_.pop_back();
        ++remaining_depth_;
        return;
    }
    if (c == ',') throw ReadFailure(peek_error("trailing comma"));
    if (c < 0) throw ReadFailure(peek_error(kEofObject));
    throw ReadFailure(peek_error("trailing characters"));
}

void PullReader::begin_array(std::string_view expected) {
    settle();
    if (peek_byte() != '[') invalid_type(expected);
    enter_container();
}

bool PullReader::next_element() {
    if (value_pending_) skip_value();
    int c = peek_byte();
    if (c == ']') return false;
    if (c == ',' && !first_.back()) {
        ++index_;
        c = peek_byte();
    } else if (c < 0) {
        throw ReadFailure(peek_error(kEofList));
    } else if (first_.back()) {
        first_.back() = false;
    } else {
        throw ReadFailure(peek_error("expected `,` or `]`"));
    }
    if (c == ']') throw ReadFailure(peek_error("trailing comma"));
    if (c < 0) throw ReadFailure(peek_error(kEofValue));
    value_pending_ = true;
    return true;
}

void PullReader::end_array() {
    if (value_pending_) skip_value();
    const int c = peek_byte();
    if (c == ']') {
        ++index_;
        first_.pop_back();
        ++remaining_depth_;
        return;
    }
    if (c == ',') {
        ++index_;
        const int next = peek_byte();
        throw ReadFailure(peek_error(next == ']' ? "trailing comma" : "trailing characters"));
    }
    if (c < 0) throw ReadFailure(peek_error(kEofList));
    throw ReadFailure(peek_error("trailing characters"));
}

void PullReader::expect_ident(std::string_view rest) {
    for (char expected : rest) {
        if (index_ >= text_.size()) fail(kEofValue);
        if (text_[index_++] != expected) fail("expected ident");
    }
}

Json PullReader::read_value() {
    settle();
    value_pending_ = false;
    const int c = peek_byte();
    switch (c) {
        case -1:
            throw ReadFailure(peek_error(kEofValue));
        case 'n':
            ++index_;
            expect_ident("ull");
            return Json(nullptr);
        case 't':
            ++index_;
            expect_ident("rue");
            return Json(true);
        case 'f':
            ++index_;
            expect_ident("alse");
            return Json(false);
        case '"':
            ++index_;
            return Json(read_string_body());
        case '[': {
            begin_array();
            Json array = Json::array();
            auto& elements = array.get_ref<Json::array_t&>();
            while (next_element()) elements.push_back(read_value());
            end_array();
            return array;
        }
        case '{': {
            begin_object();
            Json object = Json::object();
            auto& members = object.get_ref<Json::object_t&>();
            while (auto key = next_key()) {
                Json value = read_value();
                members.insert_or_assign(std::move(*key), std::move(value));  // a repeated key keeps its last value
            }
            end_object();
            return object;
        }
        default:
            if (c == '-' || is_digit(c)) return read_number();
            throw ReadFailure(peek_error("expected value"));
    }
}

void PullReader::skip_value() { (void)read_value(); }

bool PullReader::take_null() {
    settle();
    if (peek_byte() != 'n') return false;
    ++index_;
    value_pending_ = false;
    expect_ident("ull");
    return true;
}

Json PullReader::read_number() {
    const std::size_t start = index_;
    const std::size_t size = text_.size();
    auto at = [&](std::size_t i) -> int { return i < size ? static_cast<unsigned char>(text_[i]) : -1; };

    const bool negative = text_[index_] == '-';
    if (negative) ++index_;
    if (index_ >= size) fail(kEofValue);
    const int first = at(index_++);
    if (first == '0') {
        if (is_digit(at(index_))) throw ReadFailure(peek_error(kInvalidNumber));
    } else if (is_digit(first)) {
        while (is_digit(at(index_))) ++index_;
    } else {
        fail(kInvalidNumber);
    }
    const std::size_t int_end = index_;
    bool is_float = false;
    if (at(index_) == '.') {
        ++index_;
        if (!is_digit(at(index_))) throw ReadFailure(peek_error(index_ >= size ? kEofValue : kInvalidNumber));
        while (is_digit(at(index_))) ++index_;
        is_float = true;
    }
    const std::size_t frac_end = index_;
    if (at(index_) == 'e' || at(index_) == 'E') {
        ++index_;
        if (at(index_) == '+' || at(index_) == '-') ++index_;
        if (index_ >= size) fail(kEofValue);
        if (!is_digit(at(index_++))) fail(kInvalidNumber);
        while (is_digit(at(index_))) ++index_;
        is_float = true;
    }
    const char* begin = text_.data() + start;
    const char* end = text_.data() + index_;

    if (!is_float) {
        std::uint64_t magnitude = 0;
        const char* digits = begin + (negative ? 1 : 0);
        auto [p, ec] = std::from_chars(digits, end, magnitude);
        if (ec == std::errc() && p == end) {
            if (!negative) return Json(magnitude);
            // -0 has no integer form; it reads as the float -0.0.
            if (magnitude != 0 && magnitude <= (std::uint64_t{1} << 63)) {
                return Json(static_cast<std::int64_t>(0 - magnitude));
            }
            if (magnitude == 0) return Json(-0.0);
        }
        // Too large for a 64-bit integer: read as a float below.
    }

    double value = 0;
    auto [p, ec] = std::from_chars(begin, end, value);
    if (ec == std::errc() && p == end && std::isfinite(value)) return Json(value);

    // Out of range: an overflow is an error, an underflow reads as zero.
    // Decimal magnitude = digits before the point (or minus leading fraction
    // zeros) plus the exponent.
    const std::size_t int_begin = start + (negative ? 1 : 0);
    long long magnitude = 0;
    if (text_[int_begin] != '0') {
        magnitude = static_cast<long long>(int_end - int_begin);
    } else {
        std::size_t i = int_end + 1;
        while (i < frac_end && text_[i] == '0') ++i;
        if (i >= frac_end) return Json(negative ? -0.0 : 0.0);  // the value is zero
        magnitude = -static_cast<long long>(i - (int_end + 1));
    }
    if (frac_end < index_) {
        std::size_t i = frac_end + 1;
        bool exp_negative = false;
        if (text_[i] == '+' || text_[i] == '-') exp_negative = text_[i++] == '-';
        long long exponent = 0;
        for (; i < index_; ++i) {
            exponent = std::min<long long>(exponent * 10 + (text_[i] - '0'), 1'000'000'000'000LL);
        }
        magnitude += exp_negative ? -exponent : exponent;
    }
    if (magnitude > 0) fail("number out of range");
    return Json(negative ? -0.0 : 0.0);
}

std::uint32_t PullReader::read_hex4() {
    if (index_ + 4 > text_.size()) {
        index_ = text_.size();
        fail(kEofString);
    }
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i) {
        const int h = hex_value(static_cast<unsigned char>(text_[index_++]));
        if (h < 0) fail("invalid escape");
        n = (n << 4) | static_cast<std::uint32_t>(h);
    }
    return n;
}

std::string PullReader::read_string_body() {
    std::string out;
    const std::size_t size = text_.size();
    for (;;) {
        std::size_t run = index_;
        while (index_ < size) {
            const auto c = static_cast<unsigned char>(text_[index_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++index_;
        }
        out.append(text_.data() + run, index_ - run);
        if (index_ >= size) fail(kEofString);
        const char c = text_[index_++];
        if (c == '"') {
            if (!utf8::is_valid(out)) fail("invalid unicode code point");
            return out;
        }
        if (c != '\\') fail("control character (\\u0000-\\u001F) found while parsing a string");
        if (index_ >= size) fail(kEofString);
        switch (text_[index_++]) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                std::uint32_t n = read_hex4();
                if (n >= 0xDC00 && n <= 0xDFFF) fail("lone leading surrogate in hex escape");
                if (n >= 0xD800 && n <= 0xDBFF) {
                    if (index_ >= size) fail(kEofString);
                    if (text_[index_++] != '\\') fail("unexpected end of hex escape");
                    if (index_ >= size) fail(kEofString);
                    if (text_[index_++] != 'u') fail("unexpected end of hex escape");
                    const std::uint32_t low = read_hex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
                    n = 0x10000 + ((n - 0xD800) << 10) + (low - 0xDC00);
                }
                utf8::append(out, static_cast<char32_t>(n));
                break;
            }
            default:
                fail("invalid escape");
        }
    }
}

std::string PullReader::read_string(std::string_view expected) {
    settle();
    if (peek_byte() != '"') invalid_type(expected);
    ++index_;
    value_pending_ = false;
    return read_string_body();
}

bool PullReader::read_bool(std::string_view expected) {
    settle();
    const int c = peek_byte();
    if (c != 't' && c != 'f') invalid_type(expected);
    ++index_;
    value_pending_ = false;
    expect_ident(c == 't' ? "rue" : "alse");
    return c == 't';
}

namespace {
std::string invalid_type_text(const Json& found, std::string_view expected) {
    return "invalid type: " + unexpected_text(found) + ", expected " + std::string(expected);
}
std::string invalid_value_text(const Json& found, std::string_view expected) {
    return "invalid value: " + unexpected_text(found) + ", expected " + std::string(expected);
}
}  // namespace

std::int64_t PullReader::read_i64(std::string_view expected, std::int64_t min, std::int64_t max) {
    if (peek() != Token::Number) invalid_type(expected);
    value_pending_ = false;
    const Json n = read_number();
    if (n.is_number_float()) fail(invalid_type_text(n, expected));
    if (n.is_number_unsigned()) {
        const auto v = n.get<std::uint64_t>();
        if (max < 0 || v > static_cast<std::uint64_t>(max) || static_cast<std::int64_t>(v) < min) {
            fail(invalid_value_text(n, expected));
        }
        return static_cast<std::int64_t>(v);
    }
    const auto v = n.get<std::int64_t>();
    if (v < min || v > max) fail(invalid_value_text(n, expected));
    return v;
}

std::uint64_t PullReader::read_u64(std::string_view expected, std::uint64_t max) {
    if (peek() != Token::Number) invalid_type(expected);
    value_pending_ = false;
    const Json n = read_number();
    if (n.is_number_float()) fail(invalid_type_text(n, expected));
    if (!n.is_number_unsigned()) fail(invalid_value_text(n, expected));
    const auto v = n.get<std::uint64_t>();
    if (v > max) fail(invalid_value_text(n, expected));
    return v;
}

double PullReader::read_f64(std::string_view expected) {
    if (peek() != Token::Number) invalid_type(expected);
    value_pending_ = false;
    return read_number().get<double>();
}

void PullReader::invalid_type(std::string_view expected) {
    settle();
    const int c = peek_byte();
    if (c < 0) throw ReadFailure(peek_error(kEofValue));
    if (c == '[') fail(invalid_type_text(Json::array(), expected));
    if (c == '{') fail(invalid_type_text(Json::object(), expected));
    if (c == 'n' || c == 't' || c == 'f' || c == '"' || c == '-' || is_digit(c)) {
        const Json found = read_value();
        fail(invalid_type_text(found, expected));
    }
    throw ReadFailure(peek_error("expected value"));
}

void PullReader::finish() {
    if (peek_byte() >= 0) throw ReadFailure(peek_error("trailing characters"));
}

std::string unexpected_text(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Json::value_t::number_float:
            return "floating point `" + double_positional_text(value.get<double>()) + "`";
        case Json::value_t::string:
            return "string " + wm::quoted(value.get_ref<const std::string&>());
        case Json::value_t::array:
        case Json::value_t::binary:
            return "sequence";
        case Json::value_t::object:
            return "map";
    }
    return "null";
}

// ---------------------------------------------------------------------------
// Whole texts

Expected<Json> parse(std::string_view text, const ReadOptions& options) {
    return read_strict(text, [](PullReader& reader) { return reader.read_value(); }, options);
}

Expected<Json> parse_prefix(std::string_view text, std::size_t& end, const ReadOptions& options) {
    try {
        PullReader reader(text, options);
        Json value = reader.read_value();
        end = reader.offset();
        return value;
    } catch (const ReadFailure& failure) {
        return failure.error();
    }
}

// ---------------------------------------------------------------------------
// Lookup helpers

const Json* member(const Json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    const auto& object = value.get_ref<const Json::object_t&>();
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

const Json* object_member(const Json& value, std::string_view key) {
    const Json* m = member(value, key);
    return m != nullptr && m->is_object() ? m : nullptr;
}

const Json* array_member(const Json& value, std::string_view key) {
    const Json* m = member(value, key);
    return m != nullptr && m->is_array() ? m : nullptr;
}

std::optional<std::string_view> string_member(const Json& value, std::string_view key) {
    const Json* m = member(value, key);
    if (m == nullptr || !m->is_string()) return std::nullopt;
    return std::string_view(m->get_ref<const std::string&>());
}

std::optional<bool> bool_member(const Json& value, std::string_view key) {
    const Json* m = member(value, key);
    if (m == nullptr || !m->is_boolean()) return std::nullopt;
    return m->get<bool>();
}

std::optional<std::int64_t> i64_member(const Json& value, std::string_view key) {
    const Json* m = member(value, key);
    if (m == nullptr) return std::nullopt;
    if (m->is_number_unsigned()) {
        const auto v = m->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (m->is_number_integer()) return m->get<std::int64_t>();
    return std::nullopt;
}

std::optional<std::uint64_t> u64_member(const Json& value, std::string_view key) {
    const Json* m = member(value, key);
    if (m == nullptr) return std::nullopt;
    if (m->is_number_unsigned()) return m->get<std::uint64_t>();
    if (m->is_number_integer()) {
        const auto v = m->get<std::int64_t>();
        if (v < 0) return std::nullopt;
        return static_cast<std::uint64_t>(v);
    }
    return std::nullopt;
}

std::optional<double> f64_member(const Json& value, std::string_view key) {
    const Json* m = member(value, key);
    if (m == nullptr || !m->is_number()) return std::nullopt;
    return m->get<double>();
}

}  // namespace wm::json
