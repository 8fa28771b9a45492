// TestModule and Monitor rules.

#include <string>

#include "kind_rules.hpp"
#include "run_checks.hpp"
#include "wm/core/duration.hpp"
#include "wm/core/quoted.hpp"
#include "wm/spec/diagnostic.hpp"

namespace wm::spec {

namespace {

constexpr std::size_t kMaxModuleScriptBytes = 262'144;
constexpr std::uint64_t kMaxMonitorTimeoutSeconds = 60;

}  // namespace

void check_test_module(std::string_view file, const TestModule& module, Findings& findings) {
    if (module.script.size() > kMaxModuleScriptBytes) {
        add_finding(findings, file, "test_module.script_size", "script is larger than 256 KiB", "spec.script");
    }
}

void check_monitor(std::string_view file, const Monitor& monitor, Findings& findings) {
    check_environment_and_params("monitor", file, monitor.environment, monitor.params, findings);

    if (!parse_duration(monitor.interval)) {
        add_finding(findings, file, "spec.invalid_duration", "invalid duration " + quoted(monitor.interval),
                    "spec.interval");
    }
    if (monitor.timeout) {
        auto timeout = parse_duration(*monitor.timeout);
        if (!timeout) {
            add_finding(findings, file, "spec.invalid_duration", "invalid duration " + quoted(*monitor.timeout),
                        "spec.timeout");
        } else if (timeout->seconds > kMaxMonitorTimeoutSeconds ||
                   (timeout->seconds == kMaxMonitorTimeoutSeconds && timeout->nanos > 0)) {
            add_finding(findings, file, "monitor.timeout", "timeout is at most 60s", "spec.timeout");
        }
    }

    if (monitor.test.empty()) add_finding(findings, file, "monitor.test", "test names the Test to run", "spec.test");
}

}  // namespace wm::spec
