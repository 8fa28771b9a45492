// The preview printers on the reply shapes where their fallbacks matter:
// contribution annotations, impact sections left out or laid out from the
// reply, and the validate summary of an almost empty reply.

#include <gtest/gtest.h>

#include <string>

#include "printed.hpp"
#include "wm/core/json.hpp"
#include "wm/output/preview_printers.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

TEST(ExplainText, EachContributionShowsItsSourceKindAndValue) {
    struct Case {
        const char* contribution;
        const char* line;
    };
    const Case cases[] = {
        {R"({"file": "a.toml"})", "  \u2190 a.toml  (route)"},
        {R"({"file": "a.toml", "directive": "merge"})", "  \u2190 a.toml  (route, merge)"},
        // "set" and "absent" are never shown; 0 is a precedence.
        {R"({"file": "a.toml", "precedence": 0, "directive": "set"})", "  \u2190 a.toml  (0)"},
        {R"({"file": "a.toml", "precedence": 100, "directive": "absent"})", "  \u2190 a.toml  (100)"},
        {R"({"file": "a.toml", "precedence": -3, "directive": "merge", "value": [1, "x"]})",
         "  \u2190 a.toml  (-3, merge) [1, \"x\"]"},
        {R"({"file": "a.toml", "precedence": 1.5, "value": {"b": true}})", "  \u2190 a.toml  (route) { b = true }"},
        // A template file without a use is shown by its file alone.
        {R"({"file": "a.toml", "template_file": "t.toml"})", "  \u2190 a.toml  (route)"},
        {R"({"file": "a.toml", "template_file": "t.toml", "use": "u", "target_sets": [3]})",
         "  \u2190 t.toml via a.toml (use u)  (route)"},
    };
    for (const Case& c : cases) {
        const Json reply = parse(std::string(R"({"entries": [{"path": "p", "value": 1, "winner": )") +
                                 c.contribution + "}]}");
        EXPECT_EQ(write_provenance_entry(parse_explain_entries(reply)), "p = 1\n" + std::string(c.line) + "\n")
            << c.contribution;
    }
    EXPECT_EQ(write_provenance_entry(parse_explain_entries(parse(R"({"entries": [{"path": "p", "value": "x",
        "winner": null, "overridden": []}]})"))),
              "p = \"x\"\n");
    EXPECT_EQ(write_provenance_entry(parse_explain_entries(parse("{}"))), "");
}

TEST(ImpactSummary, LeavesOutWhatTheReplyLacks) {
    struct Case {
        const char* reply;
        std::vector<std::string> keys;
        const char* text;
    };
    const Case cases[] = {
        {"{}", {}, ""},
        {R"({"groups": [], "requirements": []})", {}, ""},
        // Only the counters present decide the label width.
        {R"({"agents_changed": null, "distinct_artifacts": 4, "render errors": 1})", {}, "distinct artifacts: 4\n"},
        // Without keys the columns are the first group's, sorted; a row
        // without count shows agents, without either "-".
        {R"({"groups": [{"key": {"stage": "prod", "owner": "web"}, "agents": 3}, {"key": {"owner": "db"}}]})",
         {},
         "\nOWNER  STAGE  AGENTS\n"
         "web    prod   3\n"
         "db     -      -\n"},
        {R"({"groups": [{"key": {"stage": "prod"}, "count": 12, "agents": 99}]})", {"version", "stage"},
         "\nVERSION  STAGE  AGENTS\n"
         "-        prod   12\n"},
        {R"({"requirements": [{"rule": 5, "team": null, "four_eyes": "yes"}]})", {}, "\nrequirements:\n  : \n"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_impact_summary(parse(c.reply), c.keys), c.text) << c.reply;
}

TEST(ValidateReport, SummarisesWhatTheReplyHolds) {
    auto report = [](const Json& reply, const FileFilter& filter, bool ok, bool json_mode) {
        return printed([&](const OutputContext& ctx) { print_validate_report(ctx, reply, filter, ok); }, json_mode);
    };
    EXPECT_EQ(report(parse(R"({"ok": false})"), {}, false, false), "failed: 0 file(s) changed, 0 artifact(s) rendered\n");

    // Errors outside the filter are counted, warnings there dropped, and
    // elements that are no diagnostics neither printed nor counted.
    const Json reply = parse(R"({"checked": {"files": "3", "artifacts": 2},
        "diagnostics": [
          {"level": "spec", "severity": "error", "code": "c", "message": "m", "file": "b.toml"},
          {"level": "spec", "severity": "error", "code": "c", "message": "m", "file": "c.toml"},
          {"level": "spec", "severity": "warning", "code": "c", "message": "m", "file": "c.toml"},
          {"severity": "error", "file": "c.toml"},
          {"level": "spec", "severity": "info", "code": "c", "message": "m", "file": "a.toml"}]})");
    const FileFilter only_a = [](std::string_view file) { return file == "a.toml"; };
    EXPECT_EQ(report(reply, only_a, true, false),
              "info [spec] a.toml: m (c)\n"
              "ok: 0 file(s) changed, 2 artifact(s) rendered; 2 error(s) in other files\n");
    EXPECT_EQ(report(reply, only_a, true, true), json::to_pretty(reply) + "\n");
}

}  // namespace
}  // namespace wm::output
