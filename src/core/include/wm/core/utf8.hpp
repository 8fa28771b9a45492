#pragma once
// UTF-8 walking, validation and lossy decoding.

#include <cstddef>
#include <string>
#include <string_view>

namespace wm::utf8 {

// One decoded scalar value. `length` is the number of bytes taken; on invalid
// input `ok` is false and `length` is the length of the maximal invalid
// subsequence at that position (at least 1).
struct Decoded {
    char32_t code_point = 0;
    std::size_t length = 0;
    bool ok = false;
};

Decoded decode(std::string_view bytes, std::size_t pos);
bool is_valid(std::string_view bytes);

// Number of scalar values in valid UTF-8 text (invalid sequences count one each).
std::size_t count_scalars(std::string_view text);

void append(std::string& out, char32_t code_point);
std::string encode(char32_t code_point);

// Replaces each maximal invalid subsequence by U+FFFD.
std::string lossy(std::string_view bytes);

std::u32string to_u32(std::string_view text);
std::string from_u32(std::u32string_view text);

// Calls f(code_point, byte_offset, byte_length) for each scalar of `text`;
// invalid subsequences are reported as U+FFFD.
template <class F>
void for_each(std::string_view text, F&& f) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        Decoded d = decode(text, pos);
        f(d.ok ? d.code_point : char32_t{0xFFFD}, pos, d.length);
        pos += d.length;
    }
}

}  // namespace wm::utf8
