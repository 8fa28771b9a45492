#pragma once
// The records of Test, TestModule, Monitor, Environment and Suite documents.
// The browser and desktop settings of a Test are in test_settings.hpp, the
// declared parameters in params.hpp.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "wm/core/json_fwd.hpp"
#include "wm/core/selector.hpp"
#include "wm/spec/params.hpp"
#include "wm/spec/record_fwd.hpp"
#include "wm/spec/test_settings.hpp"
#include "wm/spec/value_forms.hpp"

namespace wm::spec {

struct Test {
    std::string timeout;  // a duration text
    std::optional<LabelSelector> selector;
    std::vector<std::string> environments;  // name patterns, "*" for any run
    std::optional<TestBrowser> browser;
    std::optional<TestDesktop> desktop;
    Evidence evidence = Evidence::Failure;
    std::map<std::string, SecretValue> secrets;
    std::map<std::string, Param> params;
    std::vector<std::string> imports;  // TestModule names
    std::string script;
    std::map<std::string, FileValue> files;

    static const RecordDef<Test>& schema();
    bool operator==(const Test&) const = default;

    // Whether the test may run in the Environment named `environment`: no
    // patterns allow every environment.
    bool runs_in_environment(std::string_view environment) const;
    // The values a run starts from: every declared default, by name.
    ParamValues param_defaults() const;
};

struct TestModule {
    std::string script;

    static const RecordDef<TestModule>& schema();
    bool operator==(const TestModule&) const = default;
};

struct Monitor {
    std::string test;
    std::string interval;  // a duration text
    LabelSelector selector;
    std::optional<std::string> timeout;  // a duration text
    std::optional<std::string> environment;
    std::map<std::string, Json> params;  // kept as given

    static const RecordDef<Monitor>& schema();
    bool operator==(const Monitor&) const = default;
};

struct Environment {
    std::optional<LabelSelector> selector;
    // Values by parameter or secret name, kept as given: a secret stays the
    // table { secretRef = "<Secret>" }.
    std::map<std::string, Json> values;

    static const RecordDef<Environment>& schema();
    bool operator==(const Environment&) const = default;
};

// --- suites ------------------------------------------------------------------------

enum class SuiteNotifyKind { Webhook, Github, Gitlab };

template <>
struct EnumTraits<SuiteNotifyKind> {
    static std::span<const std::string_view> names();
};

struct SuiteNotify {
    SuiteNotifyKind kind = SuiteNotifyKind::Webhook;
    std::string url;
    std::vector<std::string> on;  // result words
    std::optional<std::string> secret_ref;
    std::optional<std::string> repo;
    std::optional<std::string> context;

    static const RecordDef<SuiteNotify>& schema();
    bool operator==(const SuiteNotify&) const = default;
};

struct SuiteCaseRow {
    std::string name;
    std::map<std::string, Json> params;

    static const RecordDef<SuiteCaseRow>& schema();
    bool operator==(const SuiteCaseRow&) const = default;
};

struct Suite {
    std::vector<std::string> tests;
    std::optional<LabelSelector> test_selector;
    std::optional<std::string> setup;
    std::optional<std::string> teardown;
    std::optional<LabelSelector> selector;
    std::optional<std::string> environment;
    std::map<std::string, Json> params;
    std::map<std::string, std::vector<Json>> matrix;
    std::vector<std::map<std::string, Json>> matrix_exclude;
    std::vector<SuiteCaseRow> cases;
    std::vector<std::string> quarantine;
    std::uint32_t retries = 0;
    std::optional<std::uint32_t> max_parallel;
    bool fail_fast = false;
    std::optional<std::string> schedule;  // a cron expression
    std::optional<std::string> timezone;
    std::vector<SuiteNotify> notify;

    static const RecordDef<Suite>& schema();
    bool operator==(const Suite&) const = default;
};

}  // namespace wm::spec
