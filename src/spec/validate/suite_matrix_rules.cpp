// Suite matrix rules: the dimensions and their values, the number of
// combinations, the exclusion rows, and that the exclusions leave something.

#include <string>

#include "run_checks.hpp"
#include "suite_rules.hpp"
#include "wm/core/quoted.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/spec_values.hpp"

namespace wm::spec {

namespace {

constexpr std::string_view kIdentifierForm = "([A-Za-z_$][A-Za-z0-9_$]*)";
constexpr std::string_view kValueForms = "values must be strings, numbers, booleans or lists of them";

// Dimensions and their values; false when any finding was made.
bool check_dimensions(std::string_view file, const SuiteMatrix& matrix, Findings& findings) {
    std::size_t before = findings.size();
    for (const auto& [key, values] : matrix) {
        std::string at = "spec.matrix." + key;
        if (!is_identifier(key)) {
            add_finding(findings, file, "suite.matrix",
                        "matrix key " + quoted(key) + " must be an identifier " + std::string(kIdentifierForm), at);
        }
        for (const Json& value : values) {
            if (!is_param_value(value)) {
                add_finding(findings, file, "suite.matrix", "matrix." + key + ": " + std::string(kValueForms), at);
            }
        }
        if (values.empty()) {
            add_finding(findings, file, "suite.matrix", "matrix." + key + ": list of values cannot be empty", at);
        }
    }
    std::uint64_t count = matrix_combination_count(matrix);
    if (count > kMaxMatrixCombinations) {
        add_finding(findings, file, "suite.matrix",
                    "matrix produces " + std::to_string(count) + " combinations; at most " +
                        std::to_string(kMaxMatrixCombinations) + " are allowed",
                    "spec.matrix");
    }
    return findings.size() == before;
}

// The exclusion rows against the matrix; false when any finding was made.
bool check_exclusions(std::string_view file, const Suite& suite, Findings& findings) {
    std::size_t before = findings.size();
    for (std::size_t i = 0; i < suite.matrix_exclude.size(); ++i) {
        const ValueTable& row = suite.matrix_exclude[i];
        std::string index = std::to_string(i);
        std::string at = "spec.matrixExclude." + index;
        if (row.empty()) add_finding(findings, file, "suite.matrix_exclude", "matrixExclude entry cannot be empty", at);
        for (const auto& [key, value] : row) {
            if (!is_identifier(key)) {
                add_finding(findings, file, "suite.matrix_exclude",
                            "matrixExclude." + index + ": key " + quoted(key) + " must be an identifier " +
                                std::string(kIdentifierForm),
                            at);
            } else if (!suite.matrix.contains(key)) {
                add_finding(findings, file, "suite.matrix_exclude",
                            "matrixExclude." + index + ": key " + quoted(key) + " is not in matrix", at);
            }
            if (!is_param_value(value)) {
                add_finding(findings, file, "suite.matrix_exclude",
                            "matrixExclude." + index + "." + key + ": " + std::string(kValueForms), at);
            }
        }
    }
    return findings.size() == before;
}

}  // namespace

void check_suite_matrix(std::string_view file, const Suite& suite, Findings& findings) {
    if (suite.matrix.empty()) {
        if (!suite.matrix_exclude.empty()) {
            add_finding(findings, file, "suite.matrix_exclude", "matrixExclude requires matrix", "spec.matrixExclude");
        }
        return;
    }
    bool matrix_ok = check_dimensions(file, suite.matrix, findings);
    if (suite.matrix_exclude.empty()) return;
    bool exclusions_ok = check_exclusions(file, suite, findings);
    // Only a sound matrix of at most kMaxMatrixCombinations is ever expanded.
    if (matrix_ok && exclusions_ok && expand_suite_matrix(suite.matrix, suite.matrix_exclude).empty()) {
        add_finding(findings, file, "suite.matrix_exclude", "matrixExclude excludes every combination of matrix",
                    "spec.matrixExclude");
    }
}

}  // namespace wm::spec
