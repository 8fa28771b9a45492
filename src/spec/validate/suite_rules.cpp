// Suite rules: what to run, retries and parallelism, setup and teardown,
// quarantine and cases, then the matrix, schedule and notify groups.

#include "suite_rules.hpp"

#include <set>
#include <string>

#include "run_checks.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/spec/diagnostic.hpp"

namespace wm::spec {

namespace {

constexpr std::uint32_t kMaxRetries = 2;
constexpr std::size_t kMaxCases = 64;

std::string not_a_test_name(std::string_view entry) {
    return quoted(entry) + " is not a test name (lowercase letters, digits, . and -, * for any run of them)";
}

void check_test_names(std::string_view file, const Suite& suite, Findings& findings) {
    if (suite.tests.empty() && !suite.test_selector) {
        add_finding(findings, file, "suite.tests", "a suite names at least one test or sets testSelector",
                    "spec.tests");
    }
    for (const std::string& entry : suite.tests) {
        if (!is_test_name_pattern(entry)) add_finding(findings, file, "suite.test_name", not_a_test_name(entry), "spec.tests");
    }
    if (suite.setup && !is_valid_object_name(SpecKind::Test, *suite.setup)) {
        add_finding(findings, file, "suite.setup", "invalid setup test name " + quoted(*suite.setup), "spec.setup");
    }
    if (suite.teardown && !is_valid_object_name(SpecKind::Test, *suite.teardown)) {
        add_finding(findings, file, "suite.teardown", "invalid teardown test name " + quoted(*suite.teardown),
                    "spec.teardown");
    }
    for (const std::string& entry : suite.quarantine) {
        if (!is_test_name_pattern(entry)) {
            add_finding(findings, file, "suite.quarantine", not_a_test_name(entry), "spec.quarantine");
        }
    }
}

void check_cases(std::string_view file, const Suite& suite, Findings& findings) {
    if (suite.cases.size() > kMaxCases) {
        add_finding(findings, file, "suite.cases",
                    "suite has " + std::to_string(suite.cases.size()) + " cases; at most " +
                        std::to_string(kMaxCases) + " are allowed",
                    "spec.cases");
    }
    std::set<std::string, std::less<>> names;
    for (std::size_t i = 0; i < suite.cases.size(); ++i) {
        const SuiteCaseRow& row = suite.cases[i];
        std::string index = std::to_string(i);
        std::string at = "spec.cases." + index;
        if (!is_printable_name(row.name)) {
            add_finding(findings, file, "suite.cases",
                        "cases." + index + ".name must be 1 to 128 printable characters", at + ".name");
        } else if (!names.insert(row.name).second) {
            add_finding(findings, file, "suite.cases", "case name " + quoted(row.name) + " appears twice",
                        at + ".name");
        }
        for (const auto& [key, value] : row.params) {
            std::string param_path = at + ".params." + key;
            if (!is_identifier(key)) {
                add_finding(findings, file, "suite.cases",
                            "cases." + index + ".params." + key +
                                ": key must be an identifier ([A-Za-z_$][A-Za-z0-9_$]*)",
                            param_path);
            }
            if (!is_param_value(value)) {
                add_finding(findings, file, "suite.cases",
                            "cases." + index + ".params." + key +
                                ": values must be strings, numbers, booleans or lists of them",
                            param_path);
            }
        }
    }
}

}  // namespace

void check_suite(std::string_view file, const Suite& suite, Findings& findings) {
    check_environment_and_params("suite", file, suite.environment, suite.params, findings);
    if (suite.retries > kMaxRetries) add_finding(findings, file, "suite.retries", "retries is 0 to 2", "spec.retries");
    if (suite.max_parallel && *suite.max_parallel == 0) {
        add_finding(findings, file, "suite.max_parallel", "maxParallel is at least 1", "spec.maxParallel");
    }
    check_test_names(file, suite, findings);
    check_suite_matrix(file, suite, findings);
    check_cases(file, suite, findings);
    check_suite_schedule(file, suite, findings);
    check_suite_notify(file, suite, findings);
}

}  // namespace wm::spec
