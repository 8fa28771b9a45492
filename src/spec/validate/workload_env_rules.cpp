// A Workload's environment variables: usable, unique names outside the
// prefixes the agent and the loader keep, and one source for each value.

#include <optional>
#include <set>
#include <string>

#include "char_classes.hpp"
#include "workload_rules.hpp"
#include "wm/core/quoted.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/kubernetes_checks.hpp"

namespace wm::spec::workload_rules {

namespace {

bool has_reserved_prefix(std::string_view name) {
    return name.starts_with("VECTOR_") || name.starts_with("WENDLEMARCH_") || name.starts_with("LD_");
}

std::optional<std::string> key_ref_problem(const WorkloadKeyRef& ref) {
    if (is_dns_name(ref.name) && is_object_key(ref.key)) return std::nullopt;
    return quoted(ref.name) + "/" + quoted(ref.key) + " is not an object name and key";
}

// What is wrong with where the variable's value comes from, if anything.
std::optional<std::string> source_problem(const WorkloadEnv& env) {
    if (!env.value && !env.value_from) return "names value or valueFrom";
    if (env.value && env.value_from) return "names value or valueFrom, not both";
    if (env.value) return std::nullopt;
    const WorkloadEnvSource& from = *env.value_from;
    int given = from.config_map_key_ref.has_value() + from.secret_key_ref.has_value() + from.field_ref.has_value() +
                from.resource_field_ref.has_value();
    if (given != 1) return "valueFrom names exactly one of configMapKeyRef, secretKeyRef, fieldRef, resourceFieldRef";
    if (from.config_map_key_ref) return key_ref_problem(*from.config_map_key_ref);
    if (from.secret_key_ref) return key_ref_problem(*from.secret_key_ref);
    if (from.field_ref) {
        if (is_pod_field_path(from.field_ref->field_path)) return std::nullopt;
        return "fieldRef " + quoted(from.field_ref->field_path) + " is not a pod field of the downward API";
    }
    const WorkloadResourceFieldRef& resource = *from.resource_field_ref;
    if (is_resource_field(resource.resource) && (!resource.divisor || is_quantity(*resource.divisor))) {
        return std::nullopt;
    }
    return "resourceFieldRef " + quoted(resource.resource) +
           ": limits or requests of cpu, memory, ephemeral-storage, a quantity as divisor";
}

}  // namespace

void check_env(std::string_view file, const std::vector<WorkloadEnv>& env, Findings& findings) {
    std::set<std::string, std::less<>> names;
    for (const WorkloadEnv& entry : env) {
        if (!char_classes::is_plain_identifier(entry.name) || !names.insert(entry.name).second) {
            add_finding(findings, file, "workload.env", "env name " + quoted(entry.name) + " must be a unique identifier",
                        "spec.env");
        } else if (has_reserved_prefix(entry.name)) {
            add_finding(findings, file, "workload.env",
                        "env name " + quoted(entry.name) + ": VECTOR_*, WENDLEMARCH_* and LD_* are reserved", "spec.env");
        }
        if (auto problem = source_problem(entry)) {
            add_finding(findings, file, "workload.env", "env " + quoted(entry.name) + ": " + *problem, "spec.env");
        }
    }
}

}  // namespace wm::spec::workload_rules
