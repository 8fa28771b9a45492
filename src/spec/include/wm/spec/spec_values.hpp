#pragma once
// Comparing and showing spec values (the value tree every spec file becomes),
// and the suite-matrix helpers built on them: whether a matrixExclude row
// removes a combination, the combinations a matrix yields.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"

namespace wm::spec {

// A table of spec values: a matrix combination, an exclusion row, parameters.
using ValueTable = std::map<std::string, Json>;

// Equal only within one kind of value. Integers compare by value whatever
// their storage (signed or unsigned) and never equal a float, so 1 and 1.0
// differ; floats compare by value (0.0 equals -0.0); strings byte for byte;
// arrays element by element; tables by their keys and values.
bool spec_values_equal(const Json& a, const Json& b);

// One-line display text: a string as it is, without quotes; anything else in
// compact JSON (true, 42, 1.5, null, [1,"a"], {"k":1}).
std::string spec_value_text(const Json& value);

// "text [note]" with a note, else the text.
std::string format_with_note(std::string_view text, std::optional<std::string_view> note);

// Whether some row matches the combination: a row matches when it is not
// empty and each of its keys is found (in `first`, else in `second`) with an
// equal value. No rows match nothing.
bool matrix_exclude_matches(const ValueTable& first, const ValueTable& second, std::span<const ValueTable> rows);

// The combinations that no row matches (with `second` as above), in order.
std::vector<ValueTable> next_included_combination(std::vector<ValueTable> combinations, const ValueTable& second,
                                                  std::span<const ValueTable> rows);

// A suite matrix: dimension name to the values it takes.
using SuiteMatrix = std::map<std::string, std::vector<Json>>;

// Suites may have at most this many combinations.
inline constexpr std::uint64_t kMaxMatrixCombinations = 32;

// The number of combinations of the non-empty dimensions (an empty matrix has
// one), saturating at 2^64 - 1.
std::uint64_t matrix_combination_count(const SuiteMatrix& matrix);

// Every combination of one value per dimension, the first key (in byte order)
// varying slowest, less those a row matches. An empty matrix, or one with an
// empty dimension, gives none. The product is built in full: bound it with
// matrix_combination_count first.
std::vector<ValueTable> expand_suite_matrix(const SuiteMatrix& matrix, std::span<const ValueTable> rows);

}  // namespace wm::spec
