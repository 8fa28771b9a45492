#pragma once
// Values of number, duration and string tokens, read with the rules of the Go
// library functions Prometheus uses for them (an integer with a 0x or 0
// prefix first, then a decimal float; units y w d h m s ms in that order).

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace wm::promql::detail {

// A value, or the reason the text is none.
template <class T>
using Read = std::variant<T, std::string>;

// A number token: decimal, hexadecimal, octal with a leading 0, Inf or NaN.
Read<double> read_number(std::string_view text);
// A duration token in nanoseconds; zero is a valid duration here.
Read<std::int64_t> read_duration(std::string_view text);
// The value of a string token the lexer accepted (quotes included).
std::string unquote(std::string_view token);

}  // namespace wm::promql::detail
