#pragma once
// Yes-or-no checks of object names, team slugs, label values and word
// identifiers. Callers report a rejection in their own words. Label keys are
// checked by check_label_key (selector.hpp).

#include <string_view>

#include "wm/core/kinds.hpp"

namespace wm {

// Secret: one or more ASCII letters, digits or '_', any length. Every other
// kind: 1 to 253 bytes of a-z, 0-9, '-' and '.', first and last a letter or digit.
bool is_valid_object_name(SpecKind kind, std::string_view name);

// 1 to 63 bytes of a-z, 0-9 and '-', not beginning with '-'.
bool is_team_slug(std::string_view text);

// At most 256 characters, none of them a control character (U+0000..U+001F,
// U+007F..U+009F). Text that is not valid UTF-8 is refused.
bool is_valid_label_value(std::string_view text);

// One or more ASCII letters, digits or '_'.
bool is_word_identifier(std::string_view text);

}  // namespace wm
