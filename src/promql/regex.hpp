#pragma once
// Label matcher regular expressions. Prometheus compiles a matcher's pattern
// with Go's regexp package as "^(?:pattern)$" and also parses the pattern on
// its own; RE2 reads the same syntax, and a small scan of our own covers what
// Go refuses and RE2 takes (\C, Unicode 14 script names, trees more than 1000
// nodes high, a ")" that closes the wrapping group). The height follows Go's
// tree for captures, repeats, concatenations and flattened alternations, but
// not the common prefixes Go factors out of alternatives ("b|bc(...)"), which
// cost Go a level each: patterns of that shape nested several hundred deep are
// still taken where Go refuses them.

#include <optional>
#include <string>
#include <string_view>

namespace wm::promql::detail {

struct RegexInfo {
    std::optional<std::string> error;  // "error parsing regexp: ..."
    bool matches_empty = false;
};

RegexInfo check_regex(std::string_view pattern);

}  // namespace wm::promql::detail
