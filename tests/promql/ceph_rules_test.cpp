// Real rules: every expression of the Ceph alert rules Debian ships parses.

#include <gtest/gtest.h>

#include <filesystem>

#include "rule_file.hpp"
#include "wm/promql/check.hpp"

namespace {

TEST(PromqlRealRules, CephAlertRulesParse) {
    const char* path = WM_CEPH_ALERT_RULES;
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is absent; scripts/setup installs it with ceph-prometheus-alerts";
    }
    auto rules = wm::promql::read_rule_expressions(path);
    EXPECT_GE(rules.size(), 50u);
    for (const auto& rule : rules) {
        auto error = wm::promql::check_promql(rule.expr);
        EXPECT_FALSE(error) << rule.group << "/" << rule.index << ": " << *error << "\n" << rule.expr;
    }
}

}  // namespace
