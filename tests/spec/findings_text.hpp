#pragma once
// The findings of a kind's rules as text, one "code|path|message" line per
// finding in the order the rules made them, so that a case states rule id,
// spec path and message bytes in one expectation. Every finding must carry
// the frame's fixed fields; a finding that does not fails the test.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "wm/core/diagnostic.hpp"

namespace wm::spec::rule_testing {

inline constexpr std::string_view kRuleTestFile = "dir/doc.toml";

inline std::string findings_text(const std::vector<Diagnostic>& findings) {
    std::string out;
    for (const Diagnostic& d : findings) {
        EXPECT_EQ(d.level, Level::L0) << d.code;
        EXPECT_EQ(d.severity, Severity::Error) << d.code;
        EXPECT_EQ(d.file, std::string(kRuleTestFile)) << d.code;
        EXPECT_FALSE(d.line || d.host || d.agent_kind || d.agent_version || d.artifact_hash || d.secret) << d.code;
        if (!out.empty()) out += "\n";
        out += d.code + "|" + d.path.value_or("") + "|" + d.message;
    }
    return out;
}

}  // namespace wm::spec::rule_testing
