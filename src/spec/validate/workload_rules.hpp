#pragma once
// The groups of check_workload that live in their own files: the
// environment variables, and the pod monitor, resources, persistence and
// volumes. Every finding has a rule id "workload.*".

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kind_rules.hpp"
#include "wm/spec/workload_records.hpp"

namespace wm::spec::workload_rules {

// env: names unique identifiers outside VECTOR_*, WENDLEMARCH_* and LD_*,
// each value from exactly one place.
void check_env(std::string_view file, const std::vector<WorkloadEnv>& env, Findings& findings);

// podMonitor on one of `port_names` (the ports that passed their rule),
// resources, persistence and volumes, in this order.
void check_storage_and_monitoring(std::string_view file, const Workload& workload,
                                  const std::set<std::string, std::less<>>& port_names, Findings& findings);

}  // namespace wm::spec::workload_rules
