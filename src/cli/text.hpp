#pragma once
// Small text helpers of the help layout (private to the cli library).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wm::cli::text {

// Width of a text in characters (Unicode scalar values).
std::size_t width(std::string_view text);

// The items with `separator` between them.
std::string join(const std::vector<std::string>& items, std::string_view separator);

// Jaro similarity of two words, from 0 (nothing alike) to 1 (equal).
double jaro(std::string_view a, std::string_view b);

// The candidates whose similarity to `word` is above 0.8, most similar first.
std::vector<std::string> similar(std::string_view word, const std::vector<std::string>& candidates);

// Splits `text` at blanks into lines of at most `width` characters; a word
// longer than that stays whole on its own line.
std::vector<std::string> wrap(std::string_view text, std::size_t width);

}  // namespace wm::cli::text
