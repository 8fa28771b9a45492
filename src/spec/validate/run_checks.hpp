#pragma once
// Checks shared by the kinds that run tests (Monitor and Suite): the
// environment name and the parameter values, and the value tests the Suite
// and Test rules apply to names, keys and values.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kind_rules.hpp"

namespace wm::spec {

// 1 to 253 bytes of a-z, 0-9, ".", "-" and "*" ("*" for any run).
bool is_test_name_pattern(std::string_view text);

// 1 to 63 bytes: [A-Za-z_$][A-Za-z0-9_$]*.
bool is_identifier(std::string_view text);

// A boolean, number or string, or a list of only those (the empty list too).
bool is_param_value(const Json& value);

// Not blank once Unicode white space is trimmed from its ends, at most 128
// characters, no control character.
bool is_printable_name(std::string_view text);

// The environment name and the params of a Monitor or Suite; `kind` ("monitor",
// "suite") starts the rule ids: {kind}.environment, {kind}.params.
void check_environment_and_params(std::string_view kind, std::string_view file,
                                  const std::optional<std::string>& environment,
                                  const std::map<std::string, Json>& params, Findings& findings);

}  // namespace wm::spec
