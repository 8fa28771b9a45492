// The rules of a Test: time limit, script size, imported modules, browser or
// desktop, secrets, parameters, files and environments. Every rule runs on
// every element; nothing stops early.

#include <cstddef>
#include <cstdint>
#include <string>

#include "run_checks.hpp"
#include "test_rules.hpp"
#include "wm/core/duration.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/params.hpp"
#include "wm/spec/test_records.hpp"
#include "wm/spec/text_checks.hpp"

namespace wm::spec {

namespace {

constexpr std::uint64_t kMaxTimeoutSeconds = 600;
constexpr std::size_t kMaxScriptBytes = 262'144;
constexpr std::size_t kMaxFiles = 32;
constexpr std::size_t kMaxFileBytes = 786'432;

void check_timeout(std::string_view file, const Test& test, Findings& findings) {
    auto duration = parse_duration(test.timeout);
    if (!duration) {
        add_finding(findings, file, "spec.invalid_duration", "invalid duration " + quoted(test.timeout),
                    "spec.timeout");
        return;
    }
    if (duration->seconds > kMaxTimeoutSeconds || (duration->seconds == kMaxTimeoutSeconds && duration->nanos > 0)) {
        add_finding(findings, file, "test.timeout", "timeout is at most 10m", "spec.timeout");
    }
}

void check_target(std::string_view file, const Test& test, Findings& findings) {
    if (test.browser && !test.desktop) {
        check_test_browser(file, test, findings);
    } else if (test.desktop && !test.browser) {
        check_test_desktop(file, test, *test.desktop, findings);
    } else {
        add_finding(findings, file, "test.target", "a test has either browser or desktop", "spec");
    }
}

void check_secrets(std::string_view file, const Test& test, Findings& findings) {
    for (const auto& [name, value] : test.secrets) {
        std::string path = "spec.secrets." + name;
        if (!is_word_identifier(name)) {
            add_finding(findings, file, "test.secret_name",
                        "secret name " + quoted(name) + " must match [A-Za-z0-9_]+", path);
        }
        if (value.secret_ref && !is_word_identifier(*value.secret_ref)) {
            add_finding(findings, file, "test.secret_name",
                        "secretRef " + quoted(*value.secret_ref) + " is not a Secret name", path);
        }
    }
}

void check_params(std::string_view file, const Test& test, Findings& findings) {
    for (const auto& [name, param] : test.params) {
        std::string path = "spec.params." + name;
        if (!is_identifier(name)) {
            add_finding(findings, file, "test.param_name",
                        "parameter name " + quoted(name) + " must be an identifier ([A-Za-z_$][A-Za-z0-9_$]*)",
                        path);
        }
        if (test.secrets.contains(name)) {
            add_finding(findings, file, "test.param_name", name + " is both a parameter and a secret", path);
        }
        if (param.type == ParamType::Duration || param.type == ParamType::Table || param.type == ParamType::Secret) {
            add_finding(findings, file, "test.param_type",
                        "parameter " + name + ": a test parameter is a string, integer, number, boolean or list, not a " +
                            std::string(param_type_name(param.type)),
                        path);
        }
        if (param.alert) {
            add_finding(findings, file, "test.param_type", "parameter " + name + ": alert is for template parameters",
                        path);
        }
        if (param.required && param.default_value) {
            add_finding(findings, file, "test.param_default", "parameter " + name + " is required and has a default",
                        path);
        }
        if (param.default_value) {
            if (auto fits = param.check_value_and_list_items(*param.default_value); !fits) {
                add_finding(findings, file, "test.param_default", "default of " + name + ": " + fits.error(), path);
            }
        }
        if (!param.values.empty() && param.type != ParamType::String && param.type != ParamType::List) {
            add_finding(findings, file, "test.param_values", "values are for string or list parameters (" + name + ")",
                        path);
        }
    }
}

void check_files(std::string_view file, const Test& test, Findings& findings) {
    if (test.files.empty()) return;
    if (test.desktop) {
        add_finding(findings, file, "test.files", "files are for browser tests (app.upload)", "spec.files");
        return;
    }
    if (test.files.size() > kMaxFiles) {
        add_finding(findings, file, "test.files",
                    std::to_string(test.files.size()) + " files; a test has at most " + std::to_string(kMaxFiles),
                    "spec.files");
    }
    std::size_t total = 0;
    for (const auto& [name, value] : test.files) {
        std::string path = "spec.files." + name;
        if (auto named = check_test_file_name(name); !named) {
            add_finding(findings, file, "test.files", named.error(), path);
        }
        auto content = value.decode();
        if (!content) {
            add_finding(findings, file, "test.files", name + ": " + content.error(), path);
            continue;
        }
        total += content->size();
    }
    if (total > kMaxFileBytes) {
        add_finding(findings, file, "test.files",
                    "the files are " + std::to_string(total) + " bytes; a test's files are at most 768 KiB in all",
                    "spec.files");
    }
}

}  // namespace

void check_test(std::string_view file, const Test& test, Findings& findings) {
    check_timeout(file, test, findings);
    if (test.script.size() > kMaxScriptBytes) {
        add_finding(findings, file, "test.script_size", "script is larger than 256 KiB", "spec.script");
    }
    for (const std::string& module : test.imports) {
        if (!is_valid_object_name(SpecKind::TestModule, module)) {
            add_finding(findings, file, "test.imports", "invalid TestModule name " + quoted(module), "spec.imports");
        }
    }
    check_target(file, test, findings);
    check_secrets(file, test, findings);
    check_params(file, test, findings);
    check_files(file, test, findings);
    for (const std::string& entry : test.environments) {
        if (!is_test_name_pattern(entry)) {
            add_finding(findings, file, "test.environments",
                        quoted(entry) +
                            " is not an environment name (lowercase letters, digits, . and -, * for any run of them)",
                        "spec.environments");
        }
    }
}

}  // namespace wm::spec
