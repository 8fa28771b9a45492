// `changeset` validate, revert, list, show, review, merge and close as
// command lines: what each sends, where a missing CS comes from, and what the
// user sees.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_harness.hpp"
#include "temp_dir.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::ApiMethod;
using api::testing::TempDir;
using testing::body_of;
using testing::CommandHarness;
using testing::expect_sent;
using testing::Outcome;
using testing::Sent;

Json parse(std::string_view text) { return json::parse(text).value(); }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// "wc" is a working copy on change set 12, "bare" one without a change set,
// "out" is in none.
struct Changesets : ::testing::Test {
    TempDir dir;
    const fs::path wc = dir / "wc";
    const fs::path bare = dir / "bare";
    const fs::path outside = dir / "out";

    void SetUp() override {
        dir.write("wc/.wendlemarch/base.json",
                  R"({"revision": 42, "change_set": {"id": "cs_ab", "number": 12, "state": "in_review"}})");
        dir.write("bare/.wendlemarch/base.json", R"({"revision": 42, "change_set": null})");
        fs::create_directories(outside);
    }
};

TEST_F(Changesets, CloseTakesTheGivenReferenceAsOneSegmentOrTheWorkingCopysNumber) {
    struct Case {
        fs::path cwd;
        std::vector<std::string> args;
        std::string path;
        std::string out;
    };
    const Case cases[] = {
        {wc / "sub", {"changeset", "close"}, "/api/v1/change-sets/12/close", "closed 12\n"},
        {wc, {"changeset", "close", "CS-7"}, "/api/v1/change-sets/CS-7/close", "closed CS-7\n"},
        {outside, {"changeset", "close", "a b/c"}, "/api/v1/change-sets/a%20b%2Fc/close", "closed a b/c\n"},
        {outside, {"-o", "json", "changeset", "close", "CS-7"}, "/api/v1/change-sets/CS-7/close",
         "{\n  \"closed\": \"CS-7\"\n}\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.cwd = c.cwd;
        h.api->reply(200, "{}");
        Outcome r = h.run(c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        expect_sent(h, {{ApiMethod::POST, c.path, "{}"}}, c.args.back());
    }
}

TEST_F(Changesets, AMissingOrUnusableReferenceSendsNothing) {
    struct Case {
        fs::path cwd;
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    const std::string none = "error: no change set given and the working copy has none\n";
    const Case cases[] = {
        {outside, {"changeset", "show"}, 2, none},
        {bare, {"changeset", "validate"}, 2, none},
        {bare, {"changeset", "merge", "--rollout"}, 2, none},
        {outside, {"changeset", "close"}, 2, none},
        {outside, {"changeset", "close", ".."}, 2, "error: \"..\" is not a valid change set\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.cwd = c.cwd;
        Outcome r = h.run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[1];
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(h.requests().empty());
    }
    // A base.json that does not read is that error, not "none".
    dir.write("bad/.wendlemarch/base.json", "{");
    CommandHarness h;
    h.cwd = dir / "bad";
    Outcome r = h.run({"changeset", "show"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("reading "), std::string::npos) << r.err;
    EXPECT_TRUE(h.requests().empty());
}

TEST_F(Changesets, ReviewNeedsItsReferenceAndAKnownDecision) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"changeset", "review"},
                                                 {"changeset", "review", "12"},
                                                 {"changeset", "review", "12", "approved"}}) {
        CommandHarness h;
        h.cwd = wc;
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_TRUE(h.requests().empty());
    }
    CommandHarness h;
    Outcome r = h.run({"changeset", "review", "12", "maybe"});
    EXPECT_NE(r.err.find("[possible values: approve, reject, comment]"), std::string::npos) << r.err;
}

TEST_F(Changesets, ReviewAndMergeSendTheDigestJustFetched) {
    CommandHarness h;
    h.api->reply(200, R"({"number": 12, "digest": "sha256:aa"})")
        .reply(200, R"({"decision": "approve", "acting_teams": ["a", "b", "c"]})");
    Outcome r = h.run({"changeset", "review", "12", "approve", "--as", "a", "b", "--as", "c"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "approve CS-12 as a,b,c\n");
    expect_sent(h,
                {{ApiMethod::GET, "/api/v1/change-sets/12"},
                 {ApiMethod::POST, "/api/v1/change-sets/12/reviews",
                  R"({"acting_teams":["a","b","c"],"decision":"approve","digest":"sha256:aa"})"}},
                "review");

    // Without a digest, null; -m becomes the comment.
    CommandHarness plain;
    plain.api->reply(200, R"({"number": 12})").reply(200, R"({"decision": "reject"})");
    EXPECT_EQ(plain.run({"changeset", "review", "12", "reject", "-m", "no"}).out, "reject CS-12 as -\n");
    EXPECT_EQ(body_of(plain.requests()[1]), parse(R"({"comment": "no", "decision": "reject", "digest": null})"));

    CommandHarness merge;
    merge.cwd = wc;
    merge.api->reply(200, R"({"number": 12, "digest": "d1"})")
        .reply(200, R"({"revision": 43, "rollouts": [{"number": 5, "agent_kind": "vector", "state": "running"}]})");
    r = merge.run({"changeset", "merge", "--rollout"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "merged CS-12 as r43\nrollout RO-5 (vector) running\n");
    expect_sent(merge,
                {{ApiMethod::GET, "/api/v1/change-sets/12"},
                 {ApiMethod::POST, "/api/v1/change-sets/12/merge", R"({"digest":"d1","start_rollout":true})"}},
                "merge");

    CommandHarness no_rollout;
    no_rollout.api->reply(200, R"({"number": 12})").reply(200, R"({"revision": 43})");
    EXPECT_EQ(no_rollout.run({"changeset", "merge", "CS-12"}).out, "merged CS-12 as r43\n");
    EXPECT_EQ(no_rollout.requests()[1].body, R"({"digest":null,"start_rollout":false})");
}

TEST_F(Changesets, RevertCreatesADraftAndLinksIt) {
    CommandHarness h;
    h.api->server = "https://wm.test//";
    h.api->reply(201, R"({"id": "cs_x", "number": 13, "files_changed": 2})");
    Outcome r = h.run({"changeset", "revert", "40", "-m", "x"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "CS-13 draft reverting r40: 2 file(s)\nhttps://wm.test/delivery/change-sets/13\n");
    expect_sent(h,
                {{ApiMethod::POST, "/api/v1/change-sets",
                  R"({"external_ref":null,"revert_revision":40,"title":"x"})"}},
                "revert");
    EXPECT_EQ(h.run({"changeset", "revert", "forty", "-m", "x"}).code, 2);
    EXPECT_EQ(h.requests().size(), 1u);
}

TEST_F(Changesets, ListFiltersAndFollowsEveryPage) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"number": 12, "state": "open", "approved": true, "author": "ann",
                                     "base_revision": 42, "title": "More \u001b[31m"}], "next_cursor": "c 2"})")
        .reply(200, R"({"items": [{"number": 13}]})");
    Outcome r = h.run({"changeset", "list", "--state", "open", "--needs-review"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "CHANGE SET  STATE  APPROVED  VALIDATED  AUTHOR  BASE   TITLE\n"
              "CS-12       open   yes       -          ann     r42    More \\x1b[31m\n"
              "CS-13       -      -         -          -       rnull  -\n");
    expect_sent(h,
                {{ApiMethod::GET, "/api/v1/change-sets?state=open&needs_review_by_me=true&limit=1000"},
                 {ApiMethod::GET, "/api/v1/change-sets?state=open&needs_review_by_me=true&limit=1000&cursor=c%202"}},
                "list");

    struct Mine {
        std::string me;
        std::string path;
    };
    for (const Mine& c : {Mine{R"({"id": "u 1"})", "/api/v1/change-sets?author=u+1&limit=1000"},
                          Mine{R"({"id": 7})", "/api/v1/change-sets?limit=1000"},
                          Mine{"{}", "/api/v1/change-sets?limit=1000"}}) {
        CommandHarness mine;
        mine.api->reply(200, c.me).reply(200, R"({"items": []})");
        EXPECT_EQ(mine.run({"changeset", "list", "--mine"}).code, 0);
        expect_sent(mine, {{ApiMethod::GET, "/api/v1/me"}, {ApiMethod::GET, c.path}}, c.me);
    }
}

TEST_F(Changesets, ValidateWaitsAndExitsByTheVerdict) {
    const std::string op = R"({"id": "op_1", "kind": "validate", "state": "running"})";
    const std::string ok = R"({"id": "op_1", "kind": "validate", "state": "succeeded"})";
    struct Case {
        std::string change_set;
        int code;
        std::string out;
    };
    const Case cases[] = {
        {R"({"number": 12, "validated": true, "validation": {"ok": true}})", 0, "CS-12: validation passed\n"},
        {R"({"number": 12, "validation": {"ok": true}})", 3, "CS-12: validation failed\n"},
        {R"({"number": 12, "validated": true, "validation": {"ok": false, "diagnostics": [
            {"level": "spec", "severity": "error", "code": "c", "message": "m"}]}})",
         3, "error [spec] m (c)\nCS-12: validation failed\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.cwd = wc;
        h.api->reply(202, op).reply(200, ok).reply(200, c.change_set);
        Outcome r = h.run({"changeset", "validate"});
        EXPECT_EQ(r.code, c.code) << c.change_set << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "validate running\n");
        expect_sent(h,
                    {{ApiMethod::POST, "/api/v1/change-sets/12/validate", "{}"},
                     {ApiMethod::GET, "/api/v1/operations/op_1"},
                     {ApiMethod::GET, "/api/v1/change-sets/12"}},
                    c.change_set);
    }

    CommandHarness no_wait;
    no_wait.api->reply(202, op);
    Outcome r = no_wait.run({"--no-wait", "changeset", "validate", "12"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "op_1\n");
    EXPECT_EQ(no_wait.requests().size(), 1u);

    struct Failed {
        std::string error;
        std::string message;
    };
    for (const Failed& f : {Failed{R"({"detail": "engine down"})", "engine down"},
                            Failed{R"({"code": 5})", R"({"code":5})"}, Failed{"null", "null"}}) {
        CommandHarness h;
        h.api->reply(202, R"({"id": "op_1", "state": "failed", "error": )" + f.error + "}");
        r = h.run({"changeset", "validate", "12"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "error: validation failed to run: " + f.message + "\n");
        EXPECT_EQ(h.requests().size(), 1u);
    }
}

TEST_F(Changesets, ShowPrintsEverySection) {
    const std::string change_set = R"({
        "id": "cs_ab", "number": 12, "title": "Raise the batch size", "state": "in_review",
        "external_ref": "CHG-1", "author": "ann", "base_revision": 42, "files_changed": 3,
        "validated": true, "approved": false,
        "validation": {"ok": false, "diagnostics": [
            {"level": "spec", "severity": "warning", "code": "spec.w", "message": "odd", "file": "layers/web.toml", "line": 7}]},
        "impact": {"agents_changed": 14, "agents_render_error": 0,
                   "groups": [{"key": {"owner": "web"}, "count": 10}, {"key": {"owner": "db"}, "count": 4}]},
        "requirements": [
            {"satisfied": true, "rule": "owner-approval", "team": "web", "pattern": "layers/*", "reason": "owns layers/web.toml", "satisfied_by": ["ann"]},
            {"satisfied": false, "rule": "four-eyes", "pattern": "**", "reason": "a second reviewer"}]})";
    const std::string reviews = R"({"items": [
        {"reviewer": "bo", "decision": "approve", "current": true, "acting_teams": ["web"], "created_at": "2026-05-01T12:34:56.789Z", "comment": "fine"},
        {"reviewer": "cy", "decision": "comment", "current": false, "acting_teams": [], "created_at": "2026-05-01T10:00:00Z"}]})";
    CommandHarness h;
    h.cwd = wc;
    h.api->server = "https://wm.test/";
    h.api->reply(200, change_set).reply(200, reviews);
    Outcome r = h.run({"changeset", "show"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, read_file(fs::path(WM_COMMANDS_FIXTURES) / "changeset_show.txt"));
    expect_sent(h, {{ApiMethod::GET, "/api/v1/change-sets/12"}, {ApiMethod::GET, "/api/v1/change-sets/12/reviews"}},
                "show");

    CommandHarness json;
    json.api->reply(200, R"({"number": 12})").reply(200, R"({"items": []})");
    r = json.run({"-o", "json", "changeset", "show", "12"});
    EXPECT_EQ(parse(r.out), parse(R"({"change_set": {"number": 12}, "reviews": {"items": []}})"));
}

TEST_F(Changesets, ARefusedRequestEndsTheCommandWithItsStatus) {
    CommandHarness h;
    h.api->reply(200, R"({"number": 12, "digest": "d1"})")
        .reply(409, R"({"title": "Conflict", "detail": "digest moved"})", {{"content-type", "application/problem+json"}});
    Outcome r = h.run({"changeset", "merge", "12"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("digest moved"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace wm::commands
