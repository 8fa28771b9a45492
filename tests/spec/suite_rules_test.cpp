// The rules of TestModule, Monitor and Suite documents: each finding's rule
// id, spec path and message, in the order the rules make them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_test_support.hpp"
#include "wm/spec/test_records.hpp"
#include "wm/spec/validate.hpp"
#include "../../src/spec/validate/kind_rules.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

using Lines = std::vector<std::string>;

Lines lines_of(const Findings& findings, std::string_view file) {
    Lines out;
    for (const Diagnostic& d : findings) {
        EXPECT_EQ(d.file, file);
        EXPECT_EQ(d.level, Level::L0);
        EXPECT_EQ(d.severity, Severity::Error);
        EXPECT_FALSE(d.line);
        out.push_back(d.code + "|" + d.path.value_or("") + "|" + d.message);
    }
    return out;
}

// The findings of a Suite written as the TOML of its spec table.
Lines suite_findings(std::string_view spec) {
    Findings findings;
    check_suite("suites/s.toml", read_toml<Suite>(spec), findings);
    return lines_of(findings, "suites/s.toml");
}

// The same with a test list, so only the fields under test speak.
Lines suite_with_tests(std::string_view spec) { return suite_findings("tests = [\"checkout\"]\n" + std::string(spec)); }

Lines monitor_findings(std::string_view spec) {
    Findings findings;
    check_monitor("monitors/m.toml", read_toml<Monitor>("selector = {}\n" + std::string(spec)), findings);
    return lines_of(findings, "monitors/m.toml");
}

TEST(TestModuleRules, ScriptSize) {
    for (std::size_t size : {std::size_t{262'144}, std::size_t{262'145}}) {
        Findings findings;
        check_test_module("test-modules/m.toml", TestModule{std::string(size, 'x')}, findings);
        Lines expected;
        if (size > 262'144) expected = {"test_module.script_size|spec.script|script is larger than 256 KiB"};
        EXPECT_EQ(lines_of(findings, "test-modules/m.toml"), expected) << size;
    }
}

TEST(MonitorRules, IntervalTimeoutAndTest) {
    const std::pair<std::string, Lines> cases[] = {
        {"test = \"checkout\"\ninterval = \"5m\"", {}},
        {"test = \"checkout\"\ninterval = \"0\"\ntimeout = \"60s\"", {}},
        {"test = \"checkout\"\ninterval = \"5m\"\ntimeout = \"1m\"", {}},
        {"test = \"checkout\"\ninterval = \"5 minutes\"",
         {"spec.invalid_duration|spec.interval|invalid duration \"5 minutes\""}},
        {"test = \"checkout\"\ninterval = \"5m\"\ntimeout = \"61s\"", {"monitor.timeout|spec.timeout|timeout is at most 60s"}},
        {"test = \"checkout\"\ninterval = \"5m\"\ntimeout = \"1m0.5s\"",
         {"monitor.timeout|spec.timeout|timeout is at most 60s"}},
        {"test = \"checkout\"\ninterval = \"5m\"\ntimeout = \"60.000000001s\"",
         {"monitor.timeout|spec.timeout|timeout is at most 60s"}},
        {"test = \"checkout\"\ninterval = \"5m\"\ntimeout = \"soon\"",
         {"spec.invalid_duration|spec.timeout|invalid duration \"soon\""}},
        // Every step runs: environment and params, then durations, then the test.
        {"test = \"\"\ninterval = \"\"\nenvironment = \"Staging\"",
         {"monitor.environment|spec.environment|\"Staging\" is not an environment name",
          "spec.invalid_duration|spec.interval|invalid duration \"\"", "monitor.test|spec.test|test names the Test to run"}},
        {"test = \"checkout\"\ninterval = \"5m\"\nenvironment = \"staging\"", {}},
    };
    for (const auto& [spec, expected] : cases) EXPECT_EQ(monitor_findings(spec), expected) << spec;
}

TEST(MonitorRules, ParamValuesUnderTheKindWord) {
    constexpr std::string_view kParams =
        "params = { region = \"eu\", retries = 3, tags = [\"a\", 1, true], none = [], opts = { a = 1 }, mixed = [[1]] }\n";
    EXPECT_EQ(monitor_findings("test = \"t\"\ninterval = \"5m\"\n" + std::string(kParams)),
              (Lines{"monitor.params|spec.params.mixed|params.mixed: a value is a string, number, boolean or list of them",
                     "monitor.params|spec.params.opts|params.opts: a value is a string, number, boolean or list of them"}));
    // The Suite rules share the check and its ids carry their kind word.
    EXPECT_EQ(suite_with_tests(std::string(kParams) + "environment = \"Staging\"\n"),
              (Lines{"suite.environment|spec.environment|\"Staging\" is not an environment name",
                     "suite.params|spec.params.mixed|params.mixed: a value is a string, number, boolean or list of them",
                     "suite.params|spec.params.opts|params.opts: a value is a string, number, boolean or list of them"}));
}

TEST(SuiteRules, RetriesParallelismAndWhatToRun) {
    const std::pair<std::string, Lines> cases[] = {
        {"tests = [\"checkout-*\"]\nretries = 2\nmaxParallel = 1", {}},
        {"tests = [\"a\"]\nretries = 3", {"suite.retries|spec.retries|retries is 0 to 2"}},
        {"tests = [\"a\"]\nmaxParallel = 0", {"suite.max_parallel|spec.maxParallel|maxParallel is at least 1"}},
        {"tests = []", {"suite.tests|spec.tests|a suite names at least one test or sets testSelector"}},
        {"testSelector = { matchLabels = { team = \"web\" } }", {}},
    };
    for (const auto& [spec, expected] : cases) EXPECT_EQ(suite_findings(spec), expected) << spec;
}

TEST(SuiteRules, TestNamesSetupTeardownQuarantine) {
    const std::string not_a_name = " is not a test name (lowercase letters, digits, . and -, * for any run of them)";
    std::string longest(253, 'a');
    EXPECT_EQ(suite_findings("tests = [\"*\", \"checkout.*\", \"a-b-1\", \"" + longest +
                             "\"]\nsetup = \"login\"\nteardown = \"log.out\"\nquarantine = [\"flaky-*\"]"),
              Lines{});
    EXPECT_EQ(suite_findings("tests = [\"Checkout\", \"a_b\", \"a b\", \"\", \"" + longest + "a\"]"),
              (Lines{"suite.test_name|spec.tests|\"Checkout\"" + not_a_name,
                     "suite.test_name|spec.tests|\"a_b\"" + not_a_name, "suite.test_name|spec.tests|\"a b\"" + not_a_name,
                     "suite.test_name|spec.tests|\"\"" + not_a_name,
                     "suite.test_name|spec.tests|\"" + longest + "a\"" + not_a_name}));
    for (std::string name : {"-login", "login-", "Login", "login*"}) {
        EXPECT_EQ(suite_with_tests("setup = \"" + name + "\"\nteardown = \"" + name + "\""),
                  (Lines{"suite.setup|spec.setup|invalid setup test name \"" + name + "\"",
                         "suite.teardown|spec.teardown|invalid teardown test name \"" + name + "\""}));
    }
    EXPECT_EQ(suite_with_tests("quarantine = [\"Flaky\", \"ok\"]"),
              (Lines{"suite.quarantine|spec.quarantine|\"Flaky\"" + not_a_name}));
}

std::string cases_toml(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) out += "[[cases]]\n" + row + "\n";
    return out;
}

TEST(SuiteRules, Cases) {
    std::vector<std::string> many(65, "name = \"\"");
    Lines lines = suite_with_tests(cases_toml(many));
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[0], "suite.cases|spec.cases|suite has 65 cases; at most 64 are allowed");
    EXPECT_EQ(lines[65], "suite.cases|spec.cases.64.name|cases.64.name must be 1 to 128 printable characters");
    EXPECT_EQ(suite_with_tests(cases_toml(std::vector<std::string>(64, "name = \"\""))).size(), 64u);

    std::string wide_128, wide_129;
    for (int i = 0; i < 128; ++i) wide_128 += "\xC3\xA9";
    wide_129 = wide_128 + "x";
    EXPECT_EQ(suite_with_tests(cases_toml({"name = \"  \"", "name = \"\"", "name = \"a\\tb\"", "name = \"" + wide_128 + "\"",
                                           "name = \"" + wide_129 + "\"", "name = \"\\u0085\"", "name = \" x \""})),
              (Lines{"suite.cases|spec.cases.0.name|cases.0.name must be 1 to 128 printable characters",
                     "suite.cases|spec.cases.1.name|cases.1.name must be 1 to 128 printable characters",
                     "suite.cases|spec.cases.2.name|cases.2.name must be 1 to 128 printable characters",
                     "suite.cases|spec.cases.4.name|cases.4.name must be 1 to 128 printable characters",
                     "suite.cases|spec.cases.5.name|cases.5.name must be 1 to 128 printable characters"}));

    // Duplicates compare untrimmed bytes; refused names are not remembered.
    EXPECT_EQ(suite_with_tests(cases_toml({"name = \"a\"", "name = \"a\"", "name = \" a\"", "name = \"a\"", "name = \"\"",
                                           "name = \"\""})),
              (Lines{"suite.cases|spec.cases.1.name|case name \"a\" appears twice",
                     "suite.cases|spec.cases.3.name|case name \"a\" appears twice",
                     "suite.cases|spec.cases.4.name|cases.4.name must be 1 to 128 printable characters",
                     "suite.cases|spec.cases.5.name|cases.5.name must be 1 to 128 printable characters"}));

    EXPECT_EQ(
        suite_with_tests(cases_toml({"name = \"a\"\nparams = { 1x = 1, os = [\"linux\", 1, true], none = [], "
                                     "size = [[1280, 800]], cfg = { a = 1 }, \"$x\" = { a = 1 }, \"a-b\" = { a = 1 } }"})),
        (Lines{"suite.cases|spec.cases.0.params.$x|cases.0.params.$x: values must be strings, numbers, booleans or lists of them",
               "suite.cases|spec.cases.0.params.1x|cases.0.params.1x: key must be an identifier ([A-Za-z_$][A-Za-z0-9_$]*)",
               "suite.cases|spec.cases.0.params.a-b|cases.0.params.a-b: key must be an identifier ([A-Za-z_$][A-Za-z0-9_$]*)",
               "suite.cases|spec.cases.0.params.a-b|cases.0.params.a-b: values must be strings, numbers, booleans or lists of them",
               "suite.cases|spec.cases.0.params.cfg|cases.0.params.cfg: values must be strings, numbers, booleans or lists of them",
               "suite.cases|spec.cases.0.params.size|cases.0.params.size: values must be strings, numbers, booleans or lists of them"}));
}

TEST(SuiteRules, Matrix) {
    const std::string values_form = ": values must be strings, numbers, booleans or lists of them";
    const std::string identifier_form = " must be an identifier ([A-Za-z_$][A-Za-z0-9_$]*)";
    std::string six_keys, five_keys;
    for (char k : std::string("abcdef")) six_keys += std::string(1, k) + " = [1, 2]\n";
    five_keys = six_keys.substr(0, 5 * 11);
    std::string key_64(64, 'k');
    const std::pair<std::string, Lines> cases[] = {
        {"[matrix]\nbrowser = [\"chrome\", \"firefox\"]\nsize = [[1280, 800], [1920, 1080]]", {}},
        {"[matrix]\n_os = [1]\n\"$os\" = [1]\nos2 = [1]\n" + std::string(63, 'k') + " = [1]", {}},
        {"[matrix]\nos-name = [1]\n2os = [1]\n" + key_64 + " = [1]",
         {"suite.matrix|spec.matrix.2os|matrix key \"2os\"" + identifier_form,
          "suite.matrix|spec.matrix." + key_64 + "|matrix key \"" + key_64 + "\"" + identifier_form,
          "suite.matrix|spec.matrix.os-name|matrix key \"os-name\"" + identifier_form}},
        {"[matrix]\na = []\nb = [1, 2]\n", {"suite.matrix|spec.matrix.a|matrix.a: list of values cannot be empty"}},
        {"[matrix]\na = [{ x = 1 }, [[1]], \"ok\"]",
         {"suite.matrix|spec.matrix.a|matrix.a" + values_form, "suite.matrix|spec.matrix.a|matrix.a" + values_form}},
        {"[matrix]\n" + five_keys, {}},
        {"[matrix]\n" + six_keys,
         {"suite.matrix|spec.matrix|matrix produces 64 combinations; at most 32 are allowed"}},
        // The count runs on whatever the keys' findings.
        {"[matrix]\n" + six_keys + "\"x-y\" = [1]\nz = []",
         {"suite.matrix|spec.matrix.x-y|matrix key \"x-y\"" + identifier_form,
          "suite.matrix|spec.matrix.z|matrix.z: list of values cannot be empty",
          "suite.matrix|spec.matrix|matrix produces 64 combinations; at most 32 are allowed"}},
    };
    for (const auto& [spec, expected] : cases) EXPECT_EQ(suite_with_tests(spec), expected) << spec;
}

TEST(SuiteRules, MatrixExclusions) {
    const std::string browsers = "[matrix]\nbrowser = [\"chrome\", \"firefox\"]\n";
    const std::string all_excluded = "suite.matrix_exclude|spec.matrixExclude|matrixExclude excludes every combination of matrix";
    std::string forty = "[matrix]\na = [1, 2, 3, 4, 5]\nb = [1, 2, 3, 4, 5, 6, 7, 8]\n";
    const std::pair<std::string, Lines> cases[] = {
        {"matrixExclude = [{ browser = \"chrome\" }]",
         {"suite.matrix_exclude|spec.matrixExclude|matrixExclude requires matrix"}},
        {"matrixExclude = [{ \"bad key\" = {} }, {}]",
         {"suite.matrix_exclude|spec.matrixExclude|matrixExclude requires matrix"}},
        {"matrixExclude = [{ browser = \"safari\" }]\n" + browsers, {}},
        {"matrixExclude = [{ browser = \"chrome\" }, { browser = \"firefox\" }]\n" + browsers, {all_excluded}},
        {"matrixExclude = [{ os = \"linux\" }, { browser = \"chrome\" }, { browser = \"firefox\" }]\n" + browsers,
         {"suite.matrix_exclude|spec.matrixExclude.0|matrixExclude.0: key \"os\" is not in matrix"}},
        {"matrixExclude = [{}]\n" + browsers,
         {"suite.matrix_exclude|spec.matrixExclude.0|matrixExclude entry cannot be empty"}},
        {"matrixExclude = [{ browser = \"x\" }, { 2x = [[1]], browser = { a = 1 } }]\n" + browsers,
         {"suite.matrix_exclude|spec.matrixExclude.1|matrixExclude.1: key \"2x\" must be an identifier "
          "([A-Za-z_$][A-Za-z0-9_$]*)",
          "suite.matrix_exclude|spec.matrixExclude.1|matrixExclude.1.2x: values must be strings, numbers, booleans or "
          "lists of them",
          "suite.matrix_exclude|spec.matrixExclude.1|matrixExclude.1.browser: values must be strings, numbers, "
          "booleans or lists of them"}},
        // An integer never equals a float.
        {"matrix = { n = [1] }\nmatrixExclude = [{ n = 1.0 }]", {}},
        {"matrix = { n = [1] }\nmatrixExclude = [{ n = 1 }]", {all_excluded}},
        {"matrix = { size = [[1, 2]] }\nmatrixExclude = [{ size = [1, 2] }]", {all_excluded}},
        // No expansion past a finding of the matrix itself.
        {"matrixExclude = [{ a = 1 }, { a = 2 }, { a = 3 }, { a = 4 }, { a = 5 }]\n" + forty,
         {"suite.matrix|spec.matrix|matrix produces 40 combinations; at most 32 are allowed"}},
        {"matrixExclude = [{ a = 1 }]\n[matrix]\na = [1]\nb = [1, {}]",
         {"suite.matrix|spec.matrix.b|matrix.b: values must be strings, numbers, booleans or lists of them"}},
    };
    for (const auto& [spec, expected] : cases) EXPECT_EQ(suite_with_tests(spec), expected) << spec;
}

TEST(SuiteRules, ScheduleAndTimezone) {
    const std::string not_iana = " is not an IANA time zone such as UTC or Europe/Berlin";
    const std::pair<std::string, Lines> cases[] = {
        {"schedule = \"0 6 * * MON-FRI\"\ntimezone = \"Europe/Berlin\"", {}},
        {"schedule = \"*/15 9-17 * * mon-fri\"", {}},
        {"schedule = \"0 6 * *\"",
         {"suite.schedule|spec.schedule|invalid schedule \"0 6 * *\": cron expression must have 5 fields (minute hour "
          "day-of-month month day-of-week), got 4"}},
        {"schedule = \"61 * * * *\"",
         {"suite.schedule|spec.schedule|invalid schedule \"61 * * * *\": minute value 61 out of range 0..=59"}},
        {"schedule = \"0\\t6 * * Sunday\"",
         {"suite.schedule|spec.schedule|invalid schedule \"0\\t6 * * Sunday\": invalid day-of-week value \"Sunday\""}},
        {"timezone = \"Europe/Berlin\"", {"suite.timezone|spec.timezone|timezone requires schedule"}},
        {"timezone = \"Mars/Olympus\"",
         {"suite.timezone|spec.timezone|timezone requires schedule",
          "suite.timezone|spec.timezone|timezone \"Mars/Olympus\"" + not_iana}},
        {"schedule = \"0 6 * * *\"\ntimezone = \"\"", {"suite.timezone|spec.timezone|timezone \"\"" + not_iana}},
        {"schedule = \"0 6 * * *\"\ntimezone = \"/UTC\"", {"suite.timezone|spec.timezone|timezone \"/UTC\"" + not_iana}},
        {"schedule = \"0 6 * * *\"\ntimezone = \"../UTC\"",
         {"suite.timezone|spec.timezone|timezone \"../UTC\"" + not_iana}},
        {"schedule = \"x\"\ntimezone = \"Nowhere\"",
         {"suite.schedule|spec.schedule|invalid schedule \"x\": cron expression must have 5 fields (minute hour "
          "day-of-month month day-of-week), got 1",
          "suite.timezone|spec.timezone|timezone \"Nowhere\"" + not_iana}},
    };
    for (const auto& [spec, expected] : cases) EXPECT_EQ(suite_with_tests(spec), expected) << spec;
}

std::string notify(std::string_view fields) { return "[[notify]]\n" + std::string(fields) + "\n"; }

TEST(SuiteRules, NotifyUrl) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://h/x", ""},
        {"https://h:8443", ""},
        {"https://h/a b", ""},
        {"https://user@h?q", ""},
        {"https://https://h", ""},
        {"http://h", "must be an https:// URL"},
        {"HTTPS://h", "must be an https:// URL"},
        {"https://", "must be an https:// URL"},
        {"https://h/\\n", "must be an https:// URL"},
        {"https://h/\\u0085", "must be an https:// URL"},
        {"https:///x", "has no host"},
        {"https://?q=1", "has no host"},
        {"https://#f", "has no host"},
        {"https://a b/", "has no host"},
        {"https://a\\u3000b", "has no host"},
        {"https://https://", "has no host"},
    };
    for (const auto& [url, problem] : cases) {
        Lines lines = suite_with_tests(notify("kind = \"webhook\"\nurl = \"" + url + "\""));
        SCOPED_TRACE(url);
        if (problem.empty()) {
            EXPECT_EQ(lines, Lines{});
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_TRUE(lines[0].starts_with("suite.notify_url|spec.notify.0.url|notify.0.url \"")) << lines[0];
            EXPECT_TRUE(lines[0].ends_with("\" " + problem)) << lines[0];
        }
    }
    EXPECT_EQ(suite_with_tests(notify("kind = \"webhook\"\nurl = \"https://h/\\n\"")),
              Lines{"suite.notify_url|spec.notify.0.url|notify.0.url \"https://h/\\n\" must be an https:// URL"});
}

TEST(SuiteRules, NotifyEntries) {
    const std::string url = "url = \"https://ci.example\"\n";
    const std::pair<std::string, Lines> cases[] = {
        {notify("kind = \"webhook\"\n" + url + "on = [\"failed\", \"error\"]\nsecretRef = \"hook_token\"\ncontext = \"ci/suite\""),
         {}},
        {notify("kind = \"webhook\"\n" + url + "on = [\"FAILED\", \"canceled\", \"passed\"]"),
         {"suite.notify_on|spec.notify.0.on|notify.0.on: \"FAILED\" is not \"passed\", \"failed\", \"error\" or \"cancelled\"",
          "suite.notify_on|spec.notify.0.on|notify.0.on: \"canceled\" is not \"passed\", \"failed\", \"error\" or "
          "\"cancelled\""}},
        {notify("kind = \"webhook\"\n" + url + "secretRef = \"hook-token\""),
         {"suite.notify_secret|spec.notify.0.secretRef|notify.0.secretRef \"hook-token\" is not a Secret name"}},
        {notify("kind = \"webhook\"\n" + url + "secretRef = \"\""),
         {"suite.notify_secret|spec.notify.0.secretRef|notify.0.secretRef \"\" is not a Secret name"}},
        {notify("kind = \"webhook\"\n" + url + "repo = \"anything at all\""), {}},
        {notify("kind = \"github\"\n" + url + "repo = \"acme/shop\""), {}},
        {notify("kind = \"github\"\n" + url),
         {"suite.notify_repo|spec.notify.0.repo|notify.0: github requires repo (\"owner/repo\")"}},
        {notify("kind = \"gitlab\"\n" + url + "repo = \"1234\"") + notify("kind = \"gitlab\"\n" + url + "repo = \"group/sub/project\""),
         {}},
        {notify("kind = \"gitlab\"\n" + url) + notify("kind = \"gitlab\"\n" + url + "repo = \"   \"") +
             notify("kind = \"gitlab\"\n" + url + "repo = \"group/my project\""),
         {"suite.notify_repo|spec.notify.0.repo|notify.0: gitlab requires repo (project id or path)",
          "suite.notify_repo|spec.notify.1.repo|notify.1: gitlab requires repo (project id or path)",
          "suite.notify_repo|spec.notify.2.repo|notify.2: gitlab requires repo (project id or path)"}},
        // Within an entry: url, on, secretRef, repo, context; entries in order.
        {notify("kind = \"github\"\nurl = \"http://x\"\non = [\"x\"]\nsecretRef = \"a-b\"\ncontext = \"\"") +
             notify("kind = \"webhook\"\nurl = \"https:///\"\ncontext = \"a\\tb\""),
         {"suite.notify_url|spec.notify.0.url|notify.0.url \"http://x\" must be an https:// URL",
          "suite.notify_on|spec.notify.0.on|notify.0.on: \"x\" is not \"passed\", \"failed\", \"error\" or \"cancelled\"",
          "suite.notify_secret|spec.notify.0.secretRef|notify.0.secretRef \"a-b\" is not a Secret name",
          "suite.notify_repo|spec.notify.0.repo|notify.0: github requires repo (\"owner/repo\")",
          "suite.notify_context|spec.notify.0.context|notify.0.context must be 1 to 128 printable characters",
          "suite.notify_url|spec.notify.1.url|notify.1.url \"https:///\" has no host",
          "suite.notify_context|spec.notify.1.context|notify.1.context must be 1 to 128 printable characters"}},
        {notify("kind = \"webhook\"\n" + url + "context = \"" + std::string(128, 'c') + "\""), {}},
        {notify("kind = \"webhook\"\n" + url + "context = \"" + std::string(129, 'c') + "\""),
         {"suite.notify_context|spec.notify.0.context|notify.0.context must be 1 to 128 printable characters"}},
    };
    for (const auto& [spec, expected] : cases) EXPECT_EQ(suite_with_tests(spec), expected) << spec;

    // Each as written in TOML, then as the message quotes it.
    const std::pair<std::string, std::string> bad_repos[] = {
        {"acme", "\"acme\""},           {"acme/shop/ui", "\"acme/shop/ui\""},
        {"/shop", "\"/shop\""},         {"acme/", "\"acme/\""},
        {"acme /shop", "\"acme /shop\""}, {"acme/sh\\u00a0op", "\"acme/sh\\u{a0}op\""},
    };
    for (const auto& [repo, shown] : bad_repos) {
        EXPECT_EQ(suite_with_tests(notify("kind = \"github\"\n" + url + "repo = \"" + repo + "\"")),
                  Lines{"suite.notify_repo|spec.notify.0.repo|notify.0.repo " + shown + " must be \"owner/repo\" for github"})
            << repo;
    }
}

// Whole files: the kind table gives each of these kinds its rules.
TEST(SuiteRules, ThroughTheValidator) {
    auto findings = [](std::string_view path, std::string_view kind, std::string_view spec) {
        std::string text = "apiVersion = \"v1\"\nkind = \"" + std::string(kind) +
                           "\"\n\n[metadata]\nname = \"x\"\nowner = \"qa\"\n\n[spec]\n" + std::string(spec);
        auto file = validate_spec_file(path, text);
        Lines out;
        if (!file) {
            for (const Diagnostic& d : file.diagnostics()) out.push_back(d.code + "|" + d.path.value_or("") + "|" + d.message);
        }
        return out;
    };
    EXPECT_EQ(findings("suites/x.toml", "Suite", "tests = [\"a\"]\nschedule = \"0 6 * * MON-FRI\"\ntimezone = \"UTC\"\n"),
              Lines{});
    // Sorted by message.
    EXPECT_EQ(findings("suites/x.toml", "Suite", "timezone = \"Mars/Olympus\"\nretries = 9\n"),
              (Lines{"suite.tests|spec.tests|a suite names at least one test or sets testSelector",
                     "suite.retries|spec.retries|retries is 0 to 2",
                     "suite.timezone|spec.timezone|timezone \"Mars/Olympus\" is not an IANA time zone such as UTC or "
                     "Europe/Berlin",
                     "suite.timezone|spec.timezone|timezone requires schedule"}));
    EXPECT_EQ(findings("monitors/x.toml", "Monitor", "test = \"\"\ninterval = \"5m\"\nselector = {}\n"),
              Lines{"monitor.test|spec.test|test names the Test to run"});
    // A file cannot hold a longer string than the script limit; the document can.
    SpecDocument module{SpecKind::TestModule, Metadata{"x", "qa", std::nullopt, {}},
                        TestModule{std::string(262'145, 'x')}};
    EXPECT_EQ(lines_of(validate_spec_document("test-modules/x.toml", module), "test-modules/x.toml"),
              Lines{"test_module.script_size|spec.script|script is larger than 256 KiB"});
}

}  // namespace
}  // namespace wm::spec
