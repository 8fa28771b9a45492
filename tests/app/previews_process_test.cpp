// The previews of the overlay (validate, render, explain, impact), log and
// restore as whole processes against a loopback server, run from inside and
// outside a working copy: what each sends, what it prints where, its exit
// code, and what restore leaves on disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "loopback_run.hpp"
#include "tree_listing.hpp"

namespace {

namespace fs = std::filesystem;
using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::api::testing::TempDir;
using wm::api::testing::tree_listing;
using wm::testing::Outcome;
using wm::testing::run_wendlectl;
using wm::testing::target_of;

// "METHOD /path?query" to (status, body); anything else is a 404.
using Replies = std::map<std::string, std::pair<int, std::string>>;

RawHttpServer serve(const Replies& replies) {
    return RawHttpServer([replies](const RawRequest& request) {
        auto found = replies.find(target_of(request));
        if (found == replies.end()) return RawHttpServer::reply(404, R"({"title": "Not Found"})");
        return RawHttpServer::reply(found->second.first, found->second.second,
                                    found->second.first >= 400 ? "content-type: application/problem+json\r\n" : "");
    });
}

std::vector<std::string> targets(const RawHttpServer& server) {
    std::vector<std::string> out;
    for (const RawRequest& r : server.requests()) out.push_back(target_of(r));
    return out;
}

const std::string kValidate = "POST /api/v1/preview/validate";
const std::string kLevels = R"("levels":["syntax","spec","schema"])";

// A working copy of r42 in "wc", its working files equal to its base; and a
// directory "out" that is in none.
struct Previews : ::testing::Test {
    TempDir dir;
    const fs::path wc = dir / "wc";
    const fs::path outside = dir / "out";

    void SetUp() override {
        fs::create_directories(outside);
        dir.write("wc/.wendlemarch/base.json", "{\n  \"revision\": 42\n}\n");
        for (const char* path : {"layers/db.toml", "layers/web.toml", "tests/smoke.toml"}) {
            const std::string text = std::string("# ") + path + "\n";
            dir.write(std::string("wc/.wendlemarch/base/") + path, text);
            dir.write(std::string("wc/") + path, text);
        }
    }
    // A deletion, an addition and two edits.
    void edit() {
        fs::remove(wc / "layers/db.toml");
        dir.write("wc/layers/web.toml", "# web, edited\n");
        dir.write("wc/tests/smoke.toml", "# smoke \"quoted\"\n");
        dir.write("wc/layers/new.toml", "# new\n");
    }
};

TEST_F(Previews, ValidateSendsTheOverlayAndReportsTheFilesAskedAbout) {
    RawHttpServer server = serve({{kValidate, {200, R"({"ok": true, "checked": {"files": 0, "artifacts": 0}})"}}});
    Outcome r = run_wendlectl(server.url(), {"validate"}, outside);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "ok: 0 file(s) changed, 0 artifact(s) rendered\n");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, "{" + kLevels + "}");

    edit();
    const std::string report = R"({"ok": false,
        "checked": {"files": 3, "artifacts": 12, "agent_versions": ["1.30", 7, "1.31"]},
        "diagnostics": [
          {"level": "spec", "severity": "error", "code": "spec.x", "message": "bad", "file": "layers/web.toml", "line": 3},
          {"level": "schema", "severity": "error", "code": "t.y", "message": "broken", "file": "tests/smoke.toml"},
          {"level": "schema", "severity": "warning", "code": "t.z", "message": "odd", "file": "tests/smoke.toml"},
          {"level": "schema", "severity": "info", "code": "g.w", "message": "whole tree"}]})";
    RawHttpServer failing = serve({{kValidate, {200, report}}});
    for (const fs::path& cwd : {wc, wc / "layers"}) {
        const std::string filter = cwd == wc ? "layers" : ".";
        r = run_wendlectl(failing.url(), {"validate", filter, filter + "/"}, cwd);
        EXPECT_EQ(r.code, 3) << r.err;
        EXPECT_EQ(r.out,
                  "error [spec] layers/web.toml:3: bad (spec.x)\n"
                  "info [schema] whole tree (g.w)\n"
                  "failed: 3 file(s) changed, 12 artifact(s) rendered for 1.30, 1.31; 1 error(s) in other files\n");
    }
    ASSERT_EQ(failing.requests().size(), 2u);
    EXPECT_EQ(failing.requests()[0].body,
              R"({"base_revision":42,"changes":[{"content":null,"path":"layers/db.toml"},)"
              R"({"content":"# new\n","path":"layers/new.toml"},)"
              R"({"content":"# web, edited\n","path":"layers/web.toml"},)"
              R"({"content":"# smoke \"quoted\"\n","path":"tests/smoke.toml"}],)" +
                  kLevels + "}");

    // Unfiltered, everything is shown; JSON mode prints the reply and still fails.
    r = run_wendlectl(failing.url(), {"validate"}, wc);
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.out.find("error [schema] tests/smoke.toml: broken (t.y)\n"), std::string::npos);
    EXPECT_NE(r.out.find("rendered for 1.30, 1.31\n"), std::string::npos);
    r = run_wendlectl(failing.url(), {"-o", "json", "validate", "layers"}, wc);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out.substr(0, 40), "{\n  \"checked\": {\n    \"agent_versions\": [");
}

TEST_F(Previews, LocalMistakesSendNothing) {
    RawHttpServer server = serve({});
    struct Case {
        fs::path cwd;
        std::vector<std::string> args;
        std::string err;
        bool latin1 = false;  // with a changed file that is not UTF-8
    };
    const Case cases[] = {
        {outside, {"validate", "x"}, "paths need a working copy"},
        {wc, {"validate", "nope.toml"}, "nope.toml does not exist in the working copy"},
        {wc / "layers", {"validate", "web.toml", "gone.toml"}, "layers/gone.toml does not exist in the working copy"},
        {wc / "layers", {"validate", "../../x"}, "../../x is outside the working copy " + wc.string()},
        {wc / "layers", {"log", "../../x.toml"}, "../../x.toml is outside the working copy " + wc.string()},
        // Refused rather than sent as something other than the file.
        {wc, {"render", "web-01"}, "layers/latin1.toml: not UTF-8 text", true},
        {wc, {"validate"}, "layers/latin1.toml: not UTF-8 text", true},
    };
    for (const Case& c : cases) {
        if (c.latin1) dir.write("wc/layers/latin1.toml", "# caf\xe9\n");
        Outcome r = run_wendlectl(server.url(), c.args, c.cwd);
        EXPECT_EQ(r.code, 1) << c.args.back();
        EXPECT_EQ(r.err, "error: " + c.err + "\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Previews, RenderChoosesItsTargetAndKeepsTheConfigAloneOnStandardOutput) {
    const std::string config = "[sources.in]\ntype = \"file\"";  // no final line feed
    const std::string one_vector = R"({"name": "web-01", "agents": [{"id": 17, "kind": "vector"}]})";
    const std::string warning = R"({"level": "schema", "severity": "warning", "code": "v.w", "message": "slow"})";
    const std::string error = R"({"level": "schema", "severity": "error", "code": "v.e", "message": "no sink"})";
    const std::string render = "POST /api/v1/preview/render";
    struct Case {
        std::string host_reply;
        std::vector<std::string> args;
        std::string render_reply;
        int code;
        std::string target;  // the body's target; empty when nothing is posted
        std::string err;
    };
    const Case cases[] = {
        {one_vector, {}, R"({"content": ")" + std::string("[sources.in]\\ntype = \\\"file\\\"") +
                             R"(", "diagnostics": [)" + warning + "]}",
         0, R"({"agent_id":17})", "warning [schema] slow (v.w)\n"},
        {one_vector, {"--version", "0.40"}, "{}", 0,
         R"({"agent_kind":"vector","agent_version":"0.40","host":"web-01"})", ""},
        // Two agents of the kind asked for: the host form, not an error.
        {R"({"name": "web-01", "agents": [{"id": 1, "kind": "telegraf"}, {"id": 2, "kind": "telegraf"}]})",
         {"--kind", "telegraf"}, "{}", 0, R"({"agent_kind":"telegraf","agent_version":null,"host":"web-01"})", ""},
        {one_vector, {"--kind", "alloy"}, "{}", 0, R"({"agent_kind":"alloy","agent_version":null,"host":"web-01"})",
         ""},
        {one_vector, {}, R"({"diagnostics": [)" + error + "]}", 3, R"({"agent_id":17})",
         "error [schema] no sink (v.e)\n"},
        {one_vector, {}, R"({"artifact_hash": "ab12", "diagnostics": [)" + error + "]}", 0, R"({"agent_id":17})",
         "error [schema] no sink (v.e)\n"},
        {R"({"name": "web-01", "agents": [{"id": 1, "kind": "telegraf"}, {"id": 2, "kind": "vector"}]})", {}, "", 1,
         "", "error: host web-01 has several agent kinds; give --kind\n"},
        {R"({"name": "web-01"})", {}, "", 1, "", "error: host web-01 has no agents; give --kind\n"},
    };
    for (const Case& c : cases) {
        RawHttpServer server = serve({{"GET /api/v1/hosts/web-01", {200, c.host_reply}}, {render, {200, c.render_reply}}});
        std::vector<std::string> args = {"render", "web-01"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = run_wendlectl(server.url(), args, outside);
        EXPECT_EQ(r.code, c.code) << c.render_reply;
        EXPECT_EQ(r.err, c.err);
        std::vector<RawRequest> requests = server.requests();
        ASSERT_EQ(requests.size(), c.target.empty() ? 1u : 2u) << c.host_reply;
        if (c.target.empty()) continue;
        EXPECT_EQ(requests[1].body, R"({"target":)" + c.target + "}");
        EXPECT_EQ(r.out, &c == &cases[0] ? config : "");
    }

    // --base sends the base alone, the edits left out but not refused.
    edit();
    RawHttpServer server = serve({{"GET /api/v1/hosts/web-01", {200, one_vector}}, {render, {200, "{}"}}});
    Outcome r = run_wendlectl(server.url(), {"render", "web-01", "--base"}, wc / "tests");
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].body, R"({"base_revision":42,"changes":[],"target":{"agent_id":17}})");
}

TEST_F(Previews, ExplainShowsWhereAValueComesFrom) {
    const std::string reply = R"({"entries": [
        {"path": "spec.instances.cpu.options.percpu", "value": true,
         "winner": {"file": "layers/web.toml", "template_file": "templates/cpu.toml", "use": "web",
                    "target_sets": ["edge", "core"], "precedence": 20, "directive": "set", "value": true},
         "overridden": [{"file": "layers/base.toml", "precedence": 10, "value": false}]},
        {"path": "spec.instances.cpu.options.totalcpu", "value": null, "winner": null, "overridden": []}]})";
    RawHttpServer server = serve({{"GET /api/v1/hosts/web-01", {200, R"({"agents": [{"id": "a-1", "kind": "telegraf"}]})"}},
                                  {"POST /api/v1/preview/explain", {200, reply}}});
    Outcome r = run_wendlectl(server.url(), {"explain", "web-01", "inputs.cpu.options.percpu"}, outside);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "spec.instances.cpu.options.percpu = true\n"
              "  \u2190 templates/cpu.toml via layers/web.toml (use web, reading edge, core)  (20) true\n"
              "  \u2190 layers/base.toml  (10) false\n"
              "spec.instances.cpu.options.totalcpu = (removed)\n");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].body, R"({"path":"inputs.cpu.options.percpu","target":{"agent_id":"a-1"}})");
}

TEST_F(Previews, ImpactPrintsCountersGroupsAndRequirements) {
    const std::string reply = R"({"agents_changed": 12, "agents_render_error": 0, "distinct_artifacts": null,
        "by_kind": {"vector": 12},
        "groups": [{"key": {"stage": "prod"}, "count": 12}],
        "requirements": [
          {"rule": "prod-changes", "team": "sre", "four_eyes": true, "satisfied": false, "reason": "touches prod"},
          {"rule": "owners", "satisfied": true, "reason": "owner approves"}]})";
    RawHttpServer server = serve({{"POST /api/v1/preview/impact", {200, reply}}});
    Outcome r = run_wendlectl(server.url(), {"impact", "--by", "stage"}, outside);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "agents changed: 12\n"
              "render errors:  0\n"
              "by kind:        vector=12\n"
              "\n"
              "STAGE  AGENTS\n"
              "prod   12\n"
              "\n"
              "requirements:\n"
              "  prod-changes team sre, four eyes: touches prod\n"
              "  owners (satisfied): owner approves\n");

    r = run_wendlectl(server.url(), {"impact"}, outside);
    EXPECT_EQ(r.code, 0) << r.err;
    r = run_wendlectl(server.url(), {"impact", "--by", "owner,stage", "--by", "version"}, outside);
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_EQ(server.requests()[0].body, R"({"group_by":"stage"})");
    EXPECT_EQ(server.requests()[1].body, "{}");
    EXPECT_EQ(server.requests()[2].body, R"({"group_by":"owner,stage,version"})");
}

TEST_F(Previews, LogAsksAboutTheWorkingCopyPath) {
    const std::string items = R"({"items": [
        {"revision": 41, "created_at": "2026-05-01T12:34:56.789Z", "created_by": "ana", "change_set": 7,
         "change": "modified", "message": "raise interval"},
        {"revision": 40, "created_at": "2026-04-30T08:00:00Z", "created_by": "bo", "change_set": "x",
         "change": "added", "message": "first"}]})";
    RawHttpServer server = serve({{"GET /api/v1/spec/history?path=layers%2Fweb.toml&limit=20", {200, items}},
                                  {"GET /api/v1/spec/revisions?limit=20", {200, items}},
                                  {"GET /api/v1/spec/history?path=a%2Fb+c.toml&limit=-5", {200, "{}"}}});
    Outcome r = run_wendlectl(server.url(), {"log", "web.toml"}, wc / "layers");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "REVISION  CREATED               AUTHOR  CHANGE SET  CHANGE    MESSAGE\n"
              "r41       2026-05-01T12:34:56Z  ana     CS-7        modified  raise interval\n"
              "r40       2026-04-30T08:00:00Z  bo      -           added     first\n");
    r = run_wendlectl(server.url(), {"log"}, wc / "layers");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "REVISION  CREATED               AUTHOR  CHANGE SET  MESSAGE");
    // Outside a working copy the PATH goes as typed; the limit unchanged.
    r = run_wendlectl(server.url(), {"log", "a/b c.toml", "--limit", "-5"}, outside);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "REVISION  CREATED  AUTHOR  CHANGE SET  CHANGE  MESSAGE\n");
    EXPECT_EQ(targets(server), (std::vector<std::string>{"GET /api/v1/spec/history?path=layers%2Fweb.toml&limit=20",
                                                         "GET /api/v1/spec/revisions?limit=20",
                                                         "GET /api/v1/spec/history?path=a%2Fb+c.toml&limit=-5"}));
}

TEST_F(Previews, RestorePutsFilesBackAndLeavesTheBaseAlone) {
    edit();
    dir.write("wc/layers/old.toml", "# old\n");
    const std::vector<std::string> base_before = tree_listing(wc / ".wendlemarch");
    RawHttpServer server = serve({
        {"GET /api/v1/spec/revisions/7/files?path=layers%2Fweb.toml", {200, "# web at r7\n"}},
        {"GET /api/v1/spec/revisions/7", {200, R"({"revision": 7})"}},
    });
    Outcome r = run_wendlectl(server.url(), {"restore", "--revision", "7", "web.toml", "old.toml"}, wc / "layers");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "restored layers/web.toml from r7\nremoved (absent at) layers/old.toml from r7\n");
    EXPECT_EQ(TempDir::read(wc / "layers/web.toml"), "# web at r7\n");
    EXPECT_FALSE(fs::exists(wc / "layers/old.toml"));
    EXPECT_EQ(tree_listing(wc / ".wendlemarch"), base_before);
    EXPECT_EQ(targets(server), (std::vector<std::string>{"GET /api/v1/spec/revisions/7/files?path=layers%2Fweb.toml",
                                                         "GET /api/v1/spec/revisions/7/files?path=layers%2Fold.toml",
                                                         "GET /api/v1/spec/revisions/7"}));
    EXPECT_EQ(server.requests()[0].values("accept"), std::vector<std::string>{"application/toml"});

    r = run_wendlectl(server.url(), {"-o", "json", "restore", "--revision", "7", "layers/web.toml", "layers/old.toml"},
                      wc);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\n  \"items\": [\n"
              "    {\n      \"deleted\": false,\n      \"path\": \"layers/web.toml\",\n      \"revision\": 7\n    },\n"
              "    {\n      \"deleted\": true,\n      \"path\": \"layers/old.toml\",\n      \"revision\": 7\n    }\n"
              "  ]\n}\n");

    // Answers that are not the file leave it as it is.
    const std::string file = "GET /api/v1/spec/revisions/7/files?path=layers%2Fweb.toml";
    struct Refusal {
        RawHttpServer server;
        std::string err;
    };
    Refusal refusals[] = {
        {serve({}), "revision 7 does not exist"},
        {serve({{file, {200, "# caf\xe9\n"}}}), "the server's answer for layers/web.toml at r7 is not UTF-8 text"},
        {RawHttpServer([](const RawRequest&) {
             return RawHttpServer::reply(200, "<html>Sign in</html>", "content-type: Text/HTML; charset=utf-8\r\n");
         }),
         "the server's answer for layers/web.toml at r7 is an HTML page, not the file"},
    };
    for (const Refusal& refusal : refusals) {
        r = run_wendlectl(refusal.server.url(), {"restore", "--revision", "7", "layers/web.toml"}, wc);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "error: " + refusal.err + "\n");
        EXPECT_EQ(TempDir::read(wc / "layers/web.toml"), "# web at r7\n");
    }
    EXPECT_EQ(tree_listing(wc / ".wendlemarch"), base_before);
}

TEST_F(Previews, RestoreTouchesSpecFilesOnly) {
    dir.write("wc/notes.txt", "mine\n");
    const std::vector<std::string> before = tree_listing(wc);
    // A server that would hand out anything: nothing may reach it.
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(404, "{}"); });
    for (const std::string path : {".wendlemarch/base.json", "notes.txt", "layers", ".", "layers/../../x.toml"}) {
        Outcome r = run_wendlectl(server.url(), {"restore", "--revision", "7", "layers/web.toml", path}, wc);
        EXPECT_EQ(r.code, 1) << path;
        const std::string why = path == "layers/../../x.toml" ? " is outside the working copy " + wc.string()
                                                              : std::string(" is not a spec file path");
        EXPECT_EQ(r.err, "error: " + path + why + "\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(tree_listing(wc), before);
    Outcome r = run_wendlectl(server.url(), {"restore", "--revision", "7"}, outside);
    EXPECT_EQ(r.err, "error: not in a working copy (run `wendlectl spec pull` first)\n");
}

TEST_F(Previews, RestoreNeverWritesThroughALink) {
    fs::create_directories(dir / "elsewhere");
    dir.write("elsewhere/target.toml", "# not yours\n");
    RawHttpServer server = serve({{"GET /api/v1/spec/revisions/7/files?path=layers%2Fweb.toml", {200, "# r7\n"}},
                                  {"GET /api/v1/spec/revisions/7", {200, "{}"}}});

    // A link at the name is replaced by the file, or removed, never followed.
    for (const char* file : {"layers/web.toml", "layers/db.toml"}) {
        fs::remove(wc / file);
        fs::create_symlink(dir / "elsewhere/target.toml", wc / file);
        Outcome r = run_wendlectl(server.url(), {"restore", "--revision", "7", file}, wc);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_FALSE(fs::is_symlink(wc / file)) << file;
    }
    EXPECT_EQ(TempDir::read(wc / "layers/web.toml"), "# r7\n");
    EXPECT_FALSE(fs::exists(fs::symlink_status(wc / "layers/db.toml")));

    // A linked directory on the way is refused.
    fs::remove_all(wc / "layers");
    fs::create_directory_symlink(dir / "elsewhere", wc / "layers");
    Outcome r = run_wendlectl(server.url(), {"restore", "--revision", "7", "layers/web.toml"}, wc);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("writing " + (wc / "layers/web.toml").string()), std::string::npos) << r.err;
    EXPECT_EQ(tree_listing(dir / "elsewhere"), std::vector<std::string>{"target.toml=# not yours\n"});
}

TEST_F(Previews, ServerTroubleEndsTheCommandReadably) {
    const std::string problem =
        R"({"title": "Unprocessable", "detail": "spec tree does not build", "code": "preview.invalid",
            "diagnostics": [{"level": "spec", "severity": "error", "code": "spec.x", "message": "bad\u001b[2J",
                             "file": "layers/web.toml"}]})";
    struct Case {
        std::vector<std::string> args;
        Replies replies;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {{"validate"}, {{kValidate, {422, problem}}}, 3,
         "error: 422 spec tree does not build (preview.invalid)\n"
         "  error [spec] layers/web.toml: bad\\x1b[2J (spec.x)\n"},
        {{"validate"}, {{kValidate, {500, R"({"title": "Internal Server Error"})"}}}, 1,
         "error: 500 Internal Server Error\n"},
        {{"impact"}, {{"POST /api/v1/preview/impact", {200, "<html><body>Sign in</body></html>"}}}, 1,
         "error: the server's answer to POST /api/v1/preview/impact is not JSON\n"},
        {{"explain", "web-01", "k"}, {{"GET /api/v1/hosts/web-01", {200, R"({"agents": [{"id": 1, "kind": "vec)"}}},
         1, "error: the server's answer to GET /api/v1/hosts/web-01 is not JSON\n"},
        {{"render", "nope"}, {}, 1, "error: 404 Not Found\n"},
        {{"render", ".."}, {}, 2, "error: \"..\" is not a valid host\n"},
        {{"restore", "--revision", "7", "layers/web.toml"},
         {{"GET /api/v1/spec/revisions/7/files?path=layers%2Fweb.toml",
           {409, R"({"title": "Conflict", "detail": "revision is being written"})"}}},
         3, "error: 409 revision is being written\n"},
    };
    for (const Case& c : cases) {
        RawHttpServer server = serve(c.replies);
        Outcome r = run_wendlectl(server.url(), c.args, wc);
        EXPECT_EQ(r.code, c.code) << c.args.front();
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Previews, ServerTextCannotDriveTheTerminal) {
    const std::string report = R"({"ok": true, "checked": {"agent_versions": ["1.30\u001b]0;x\u0007"]},
        "diagnostics": [{"level": "spec", "severity": "warning", "code": "a\u009b", "message": "m\nforged line",
                         "file": "layers/web.toml"}]})";
    const std::string impact = R"({"groups": [{"key": {"st\u001bage": "p\u202erod"}, "agents": 3}],
        "requirements": [{"rule": "r\r", "reason": "\u001b[31mred"}]})";
    const std::string explain = R"({"entries": [{"path": "a\u001b[2J", "value": "v\u0007",
        "winner": {"file": "layers/\u001b.toml"}}]})";
    RawHttpServer server = serve({{kValidate, {200, report}},
                                  {"POST /api/v1/preview/impact", {200, impact}},
                                  {"GET /api/v1/hosts/h", {200, R"({"agents": [{"id": 1, "kind": "vector"}]})"}},
                                  {"POST /api/v1/preview/explain", {200, explain}}});
    Outcome r = run_wendlectl(server.url(), {"validate"}, outside);
    EXPECT_EQ(r.out,
              "warning [spec] layers/web.toml: m\\nforged line (a\\u{9b})\n"
              "ok: 0 file(s) changed, 0 artifact(s) rendered for 1.30\\x1b]0;x\\x07\n");
    r = run_wendlectl(server.url(), {"impact"}, outside);
    EXPECT_EQ(r.out,
              "\nST\\x1bAGE     AGENTS\n"
              "p\\u{202e}rod  3\n"
              "\nrequirements:\n"
              "  r\\r: \\x1b[31mred\n");
    r = run_wendlectl(server.url(), {"explain", "h", "k"}, outside);
    EXPECT_EQ(r.out, "a\\x1b[2J = \"v\\u0007\"\n  \u2190 layers/\\x1b.toml  (route)\n");
}

}  // namespace
