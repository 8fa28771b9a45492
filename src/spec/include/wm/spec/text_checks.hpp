#pragma once
// Checks of single spec texts used by the validator's rules: allowed hosts,
// language tags, time-zone names, loosely written versions and the file names
// of a Test's files.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/result.hpp"
#include "wm/spec/semver.hpp"

namespace wm::spec {

// Whether `host` is allowed by one of the entries: "*.d" allows hosts below d,
// any other entry only the equal host. Both sides are trimmed, lose trailing
// dots and compare without ASCII case.
bool host_in_allow_hosts(const std::vector<std::string>& entries, std::string_view host);

// Loose BCP 47 shape: at most 35 bytes; "-"-separated subtags, the first of
// 2, 3 or 5 to 8 ASCII letters, the rest of 1 to 8 ASCII letters or digits.
bool is_bcp47_tag(std::string_view text);

// Whether the IANA time-zone database (the system's tzdata, loaded once) has
// a zone or link of that name, without ASCII case.
bool is_iana_time_zone(std::string_view text);

// A version written loosely: trimmed, leading "v"s dropped, "9" and "9.5"
// completed to 9.0.0 and 9.5.0 (a pre-release or build suffix is kept).
std::optional<Version> parse_loose_version(std::string_view text);

// A Test's file name: 1 to 128 characters, no control character, quote or
// / \ : * ? < > |, not starting or ending with a dot or space, with an extension.
Result<void> check_test_file_name(std::string_view name);

}  // namespace wm::spec
