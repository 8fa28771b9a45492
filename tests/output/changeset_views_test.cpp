// The change-set views: the validation report, the detail text's optional
// sections and the one-line printers.

#include <gtest/gtest.h>

#include "printed.hpp"
#include "wm/core/json.hpp"
#include "wm/output/changeset.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

const std::string kDiagnostic =
    R"({"level": "spec", "severity": "error", "code": "spec.x", "message": "bad", "file": "a.toml", "line": 3})";

TEST(ChangesetValidation, ListsTheDiagnosticsThatReadThenTheVerdict) {
    struct Case {
        std::string change_set;
        bool passed;
        std::string text;
    };
    const Case cases[] = {
        {R"({"number": 12, "validation": {"diagnostics": [)" + kDiagnostic + R"(, "junk", 7]}})", false,
         "error [spec] a.toml:3: bad (spec.x)\nCS-12: validation failed\n"},
        {R"({"number": 12, "validation": {"diagnostics": ["only", "strings"]}})", true, "CS-12: validation passed\n"},
        {R"({"number": 12, "validation": {"diagnostics": {"not": "an array"}}})", false,
         "CS-12: validation failed\n"},
        // A number of another type counts as missing.
        {R"({"number": "12"})", false, "CS-null: validation failed\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_changeset_validation(parse(c.change_set), c.passed), c.text);
}

TEST(ChangesetDetail, ShowsOnlyTheSectionsThatHaveSomething) {
    const std::string bare = format_changeset_detail(parse(R"({"number": 3, "validated": false})"), Json(), "L");
    EXPECT_EQ(bare,
              "change set:   CS-3 \n"
              "state:        -\n"
              "external ref: -\n"
              "author:       -\n"
              "base:         rnull\n"
              "files:        -\n"
              "validated:    no\n"
              "approved:     -\n"
              "link:         L\n");
    // An empty impact object still has its heading; empty reviews and
    // requirements do not.
    const std::string empty_impact = format_changeset_detail(
        parse(R"({"number": 3, "impact": {}, "requirements": []})"), parse(R"({"items": []})"), "L");
    EXPECT_TRUE(empty_impact.ends_with("link:         L\n\nimpact:\n")) << empty_impact;
}

TEST(ChangesetDetail, RequirementLinesPreferTheTeamAndListStringApprovers) {
    const Json change_set = parse(R"({"number": 3, "requirements": [
        {"satisfied": true, "rule": "owners", "team": "db", "pattern": "layers/*", "reason": "owns it",
         "satisfied_by": ["ann", 4, "bo"]},
        {"satisfied": "yes", "rule": "glob", "pattern": "layers/*", "reason": "r", "satisfied_by": []},
        "not an object",
        {"rule": "evil", "reason": "line\nforged"}]})");
    const std::string text = format_changeset_detail(change_set, Json(), "L");
    EXPECT_NE(text.find("\nrequirements:\n"
                        "  [x] owners (db): owns it \u2014 approved by ann, bo\n"
                        "  [ ] glob (layers/*): r\n"
                        "  [ ] : \n"
                        "  [ ] evil: line\\nforged\n"),
              std::string::npos)
        << text;
}

TEST(ChangesetPrinters, ConfirmationLines) {
    const Json cs = parse(R"({"number": 12})");
    EXPECT_EQ(printed([&](const OutputContext& ctx) {
                  print_changeset_merge_result(ctx,
                                               parse(R"({"revision": 43, "rollouts": [
                                                   {"number": 5, "agent_kind": "vector", "state": "running"},
                                                   {"number": 6, "agent_kind": 7}]})"),
                                               cs);
              }),
              "merged CS-12 as r43\nrollout RO-5 (vector) running\nrollout RO-6 () \n");
    EXPECT_EQ(printed([&](const OutputContext& ctx) {
                  print_changeset_review(ctx, parse(R"({"decision": "approve", "acting_teams": ["a", "b"]})"), cs);
              }),
              "approve CS-12 as a,b\n");
    EXPECT_EQ(printed([&](const OutputContext& ctx) {
                  print_changeset_submit_result(
                      ctx,
                      parse(R"({"number": 12, "state": "in_review", "approved": true,
                                "validation": {"diagnostics": [)" + kDiagnostic + "]}}"),
                      "https://wm.test/delivery/change-sets/12");
              }),
              "error [spec] a.toml:3: bad (spec.x)\nCS-12 in_review, approved\nhttps://wm.test/delivery/change-sets/12\n");
    EXPECT_EQ(printed([&](const OutputContext& ctx) {
                  print_changeset_revert_draft(ctx, parse(R"({"number": 13, "files_changed": 2})"), 40, "L");
              }),
              "CS-13 draft reverting r40: 2 file(s)\nL\n");
    // Server text cannot drive the terminal.
    EXPECT_EQ(printed([&](const OutputContext& ctx) {
                  print_changeset_review(ctx, parse(R"({"decision": "\u001b[2Jx"})"), cs);
              }),
              "\\x1b[2Jx CS-12 as -\n");
}

}  // namespace
}  // namespace wm::output
