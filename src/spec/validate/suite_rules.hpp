#pragma once
// The Suite rules run in groups; the matrix group and the schedule and notify
// groups have their own files.

#include <string_view>

#include "kind_rules.hpp"

namespace wm::spec {

// matrix and matrixExclude.
void check_suite_matrix(std::string_view file, const Suite& suite, Findings& findings);
// schedule and timezone.
void check_suite_schedule(std::string_view file, const Suite& suite, Findings& findings);
// Every notify entry.
void check_suite_notify(std::string_view file, const Suite& suite, Findings& findings);

}  // namespace wm::spec
