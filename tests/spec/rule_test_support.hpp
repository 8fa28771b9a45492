#pragma once
// Helpers of the kinds' rule tests. Findings become text, one
// "code|path|message" line per finding in the order the rules made them, so
// that a case states rule id, spec path and message bytes in one expectation;
// every finding must also carry the frame's fixed fields.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../../src/spec/validate/kind_rules.hpp"
#include "record_test_support.hpp"
#include "wm/core/diagnostic.hpp"
#include "wm/spec/document.hpp"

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

// The table `base` with the keys of the TOML text `over` put over its own.
inline Json overlaid(Json base, std::string_view over) {
    Json more = record_testing::toml_value(over);
    for (auto it = more.begin(); it != more.end(); ++it) base[it.key()] = it.value();
    return base;
}

// The findings of `check` over the record read from `value`, or "read: " and
// the reading failure.
template <class Record>
std::string record_findings(const Json& value, void (*check)(std::string_view, const Record&, Findings&)) {
    auto record = read_value<Record>(value);
    if (!record) return "read: " + record.error().message();
    Findings findings;
    check(kRuleTestFile, *record, findings);
    return findings_text(findings);
}

// The findings of the kind's rules over a document of `kind` named `name`
// whose [spec] table is the TOML text `spec`, or "read: " and the reading
// failure.
inline std::string document_findings(SpecKind kind, std::string_view name, std::string_view spec) {
    auto body = read_spec_body(kind, name, record_testing::toml_value(spec));
    if (!body) return "read: " + body.error();
    SpecDocument document;
    document.kind = kind;
    document.metadata.name = std::string(name);
    document.metadata.owner = "ops";
    document.body = std::move(*body);
    Findings findings;
    run_kind_rules(kRuleTestFile, document, findings);
    return findings_text(findings);
}

// One [spec] table and the findings it must give, one "code|path|message"
// line each, in order.
struct SpecCase {
    std::string spec;
    std::vector<std::string> want;
};

inline void expect_findings(SpecKind kind, std::string_view name, const std::vector<SpecCase>& cases) {
    for (const SpecCase& c : cases) {
        SCOPED_TRACE(c.spec);
        std::string want;
        for (const std::string& line : c.want) want += (want.empty() ? "" : "\n") + line;
        EXPECT_EQ(document_findings(kind, name, c.spec), want);
    }
}

}  // namespace wm::spec::rule_testing
