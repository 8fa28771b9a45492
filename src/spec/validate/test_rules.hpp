#pragma once
// The rules of a Test's browser and desktop settings, run by check_test for a
// Test that has exactly one of them, and the two checks they share.

#include <map>
#include <string>
#include <string_view>

#include "kind_rules.hpp"

namespace wm::spec {

void check_test_browser(std::string_view file, const Test& test, Findings& findings);
void check_test_desktop(std::string_view file, const Test& test, const TestDesktop& desktop, Findings& findings);

// A reference to a parameter must name one of `params`, of type string
// (test.param_ref at `path`).
void check_test_param_ref(std::string_view file, const std::map<std::string, Param>& params, std::string_view name,
                          std::string_view path, Findings& findings);

// Whether the two bytes of `pair` stand next to each other in `text`.
bool contains_byte_pair(std::string_view pair, std::string_view text);

}  // namespace wm::spec
