// Suite records: the suite, its notifications and named cases.

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/test_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(SuiteRecord, ReadsEveryField) {
    auto suite = read_toml<Suite>(R"toml(
tests = ["login", "checkout-*"]
testSelector = { matchLabels = { team = "web" } }
setup = "seed"
teardown = "cleanup"
selector = { matchLabels = { zone = "eu" } }
environment = "staging"
matrixExclude = [{ browser = "webkit", size = 2 }]
quarantine = ["flaky-*"]
retries = 2
maxParallel = 0
failFast = true
schedule = "0 3 * * *"
timezone = "Europe/Amsterdam"

[params]
user = "alice"
nested = { a = [1, { b = true }] }

[matrix]
browser = ["chromium", "webkit"]
size = [1, 2.5, "x"]
empty = []

[[cases]]
name = "guest"
params = { user = "guest" }

[[cases]]
name = "plain"

[[notify]]
kind = "github"
url = "https://api.example.com/hook"
on = ["failed", "error"]
secretRef = "gh-token"
repo = "acme/web"
context = "e2e"
)toml");
    EXPECT_EQ(suite.tests, (std::vector<std::string>{"login", "checkout-*"}));
    EXPECT_TRUE(suite.test_selector && suite.selector);
    EXPECT_EQ(suite.setup, "seed");
    EXPECT_EQ(suite.teardown, "cleanup");
    EXPECT_EQ(suite.environment, "staging");
    EXPECT_EQ(suite.params.at("nested"), json_value(R"({"a":[1,{"b":true}]})"));
    EXPECT_EQ(suite.matrix.at("size"), (std::vector<Json>{Json(1u), Json(2.5), Json("x")}));
    EXPECT_TRUE(suite.matrix.at("empty").empty());
    ASSERT_EQ(suite.matrix_exclude.size(), 1u);
    EXPECT_EQ(suite.matrix_exclude[0].at("browser"), Json("webkit"));
    ASSERT_EQ(suite.cases.size(), 2u);
    EXPECT_EQ(suite.cases[0].params.at("user"), Json("guest"));
    EXPECT_TRUE(suite.cases[1].params.empty());
    EXPECT_EQ(suite.quarantine, std::vector<std::string>{"flaky-*"});
    EXPECT_EQ(suite.retries, 2u);
    EXPECT_EQ(suite.max_parallel, 0u);  // differs from absent
    EXPECT_TRUE(suite.fail_fast);
    EXPECT_EQ(suite.schedule, "0 3 * * *");
    EXPECT_EQ(suite.timezone, "Europe/Amsterdam");
    ASSERT_EQ(suite.notify.size(), 1u);
    EXPECT_EQ(suite.notify[0], (SuiteNotify{SuiteNotifyKind::Github, "https://api.example.com/hook",
                                            {"failed", "error"}, "gh-token", "acme/web", "e2e"}));
    expect_round_trip(suite);
}

TEST(SuiteRecord, EmptyTableAndArrayAreTheEmptySuite) {
    EXPECT_EQ(read_json<Suite>("{}"), Suite{});
    EXPECT_EQ(read_json<Suite>("[]"), Suite{});
    EXPECT_EQ(written(Suite{}), "{}");
    Suite zero_parallel;
    zero_parallel.max_parallel = 0;
    EXPECT_EQ(written(zero_parallel), R"({"maxParallel":0})");

    auto three = read_json<Suite>(R"([["a"],{},"setup"])");
    EXPECT_EQ(three.tests, std::vector<std::string>{"a"});
    EXPECT_TRUE(three.test_selector && three.test_selector->empty());
    EXPECT_EQ(three.setup, "setup");
    EXPECT_FALSE(three.teardown);

    auto notify = read_json<SuiteNotify>(R"(["webhook","https://h"])");
    EXPECT_TRUE(notify.on.empty());
    EXPECT_FALSE(notify.secret_ref || notify.repo || notify.context);
    EXPECT_EQ(read_json<SuiteCaseRow>(R"(["only"])"), (SuiteCaseRow{"only", {}}));
    EXPECT_EQ(read_json<Suite>(R"({"retries":4294967295})").retries, 4294967295u);
}

TEST(SuiteRecord, Failures) {
    const FailureCase cases[] = {
        {R"([[],null,null,null,null,null,{},{},[],[],[],0,null,false,null,null,[],1])",
         "invalid length 18, expected fewer elements in array"},
        {R"({"retries":-1})", "retries: invalid value: integer `-1`, expected u32"},
        {R"({"retries":4294967296})", "retries: invalid value: integer `4294967296`, expected u32"},
        {R"({"retries":1.0})", "retries: invalid type: floating point `1.0`, expected u32"},
        {R"({"failFast":"true"})", R"(failFast: invalid type: string "true", expected a boolean)"},
        {R"({"matrix":{"browser":"chromium"}})",
         R"(matrix.browser: invalid type: string "chromium", expected a sequence)"},
        {R"({"testSelector":"team=web"})", "testSelector: selector must be a table"},
        {R"({"notify":[{"kind":"webhook"}]})", "notify[0]: missing field `url`"},
        {R"({"notify":[{"kind":"webhook","url":"u"},{"url":"u"}]})", "notify[1]: missing field `kind`"},
        {R"({"notify":[["webhook"]]})", "notify[0]: invalid length 1, expected struct SuiteNotify with 6 elements"},
        {R"({"notify":[{"kind":"GitHub","url":"u"}]})",
         "notify[0].kind: unknown variant `GitHub`, expected one of `webhook`, `github`, `gitlab`"},
        {R"({"notify":[{"kind":{"github":{}},"url":"u"}]})", "notify[0].kind.github: invalid type: map, expected unit"},
        {R"({"notify":[{"kind":{},"url":"u"}]})", "notify[0].kind: invalid value: map, expected map with a single key"},
        {R"({"notify":[{"kind":1,"url":"u"}]})", "notify[0].kind: invalid type: integer `1`, expected string or map"},
        {R"({"cases":[[]]})", "cases[0]: invalid length 0, expected struct SuiteCaseRow with 2 elements"},
        {R"({"cases":[{"name":"a","param":{}}]})", "cases[0].param: unknown field `param`, expected `name` or `params`"},
        {R"({"matrixExclude":[[]]})", "matrixExclude[0]: invalid type: sequence, expected a map"},
        {R"({"Tests":[]})",
         "Tests: unknown field `Tests`, expected one of `tests`, `testSelector`, `setup`, `teardown`, `selector`, "
         "`environment`, `params`, `matrix`, `matrixExclude`, `cases`, `quarantine`, `retries`, `maxParallel`, "
         "`failFast`, `schedule`, `timezone`, `notify`"},
    };
    expect_failures<Suite>(cases);
}

}  // namespace
}  // namespace wm::spec
