// `spec pull` and `status` as command lines: what pull asks of the server,
// writes and refuses, and what status shows of the changes.

#include "working_copy_fixture.hpp"

namespace wm::commands {
namespace {

using namespace testing;
using api::testing::TempDir;
namespace fs = std::filesystem;

TEST_F(WorkingCopyCommands, PullWritesAWorkingCopyThatStatusFindsUnchanged) {
    std::vector<std::string> requested;
    testing::Outcome r =
        run({"spec", "pull", "wc"}, dir.path(), {{200, R"({"revision":42})"}, {200, archive(kR42)}}, &requested);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "r42: 3 files in " + wc.string() + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(requested,
              (std::vector<std::string>{"/api/v1/spec/revisions/latest", "/api/v1/spec/revisions/42/archive"}));
    EXPECT_EQ(TempDir::read(wc / ".wendlemarch/base.json"), "{\n  \"revision\": 42\n}\n");
    EXPECT_EQ(read_spec_tree(wc).value(), kR42);
    EXPECT_EQ(read_spec_tree(wc / ".wendlemarch/base").value(), kR42);

    for (const fs::path& cwd : {wc, wc / "layers"}) {
        testing::Outcome status = run({"status"}, cwd);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(status.out, "base r42\nno changes\n");
        EXPECT_EQ(run({"-o", "json", "status"}, cwd).out,
                  "{\n  \"base_revision\": 42,\n  \"change_set\": null,\n  \"files\": [],\n  \"root\": \"" +
                      wc.string() + "\"\n}\n");
    }

    // Again, without DIR, from the root: refreshed in place.
    r = run({"-o", "json", "spec", "pull", "--revision", "42"}, wc, {{200, archive(kR42)}}, &requested);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "{\n  \"dir\": \"" + (wc / ".").string() + "\",\n  \"files\": 3,\n  \"revision\": 42\n}\n");
    EXPECT_EQ(requested, std::vector<std::string>{"/api/v1/spec/revisions/42/archive"});
}

TEST_F(WorkingCopyCommands, StatusShowsEachChangeWithItsFindings) {
    const SpecFileMap r42 = revision({"layers/cache.toml", "layers/db.toml", "layers/extra.toml", "layers/web.toml"});
    pull(42, r42);
    dir.write("wc/layers/web.toml", "kind = = \"Layer\"\n");          // broken TOML
    fs::remove(wc / "layers/db.toml");                                 // deleted
    dir.write("wc/layers/extra.toml", layer("extra", 5));              // modified, valid
    dir.write("wc/layers/new.toml", layer("new"));                     // added
    const std::string cache = layer("cache");
    dir.write("wc/layers/cache.toml", "kind=\"Layer\"\napiVersion=\"v1\"" + cache.substr(cache.find("\n\n")));  // reformatted
    ASSERT_NE(TempDir::read(wc / "layers/cache.toml"), r42.at("layers/cache.toml"));
    // Not spec files: never listed.
    for (const char* other : {"notes.txt", "layers/web.toml.bak", ".hidden/x.toml", "layers/.x.toml"})
        dir.write(std::string("wc/") + other, "x");

    for (const fs::path& cwd : {wc, wc / "layers"}) {
        testing::Outcome r = run({"status"}, cwd);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out,
                  "base r42\n"
                  "D layers/db.toml\n"
                  "M layers/extra.toml\n"
                  "A layers/new.toml\n"
                  "M layers/web.toml  (1 syntax error(s))\n")
            << cwd;
    }
    EXPECT_EQ(run({"-o", "json", "status"}, wc).out,
              "{\n  \"base_revision\": 42,\n  \"change_set\": null,\n  \"files\": [\n"
              "    {\n      \"change\": \"deleted\",\n      \"path\": \"layers/db.toml\"\n    },\n"
              "    {\n      \"change\": \"modified\",\n      \"path\": \"layers/extra.toml\"\n    },\n"
              "    {\n      \"change\": \"added\",\n      \"path\": \"layers/new.toml\"\n    },\n"
              "    {\n      \"change\": \"modified\",\n      \"path\": \"layers/web.toml\"\n    }\n  ],\n"
              "  \"root\": \"" + wc.string() + "\"\n}\n");
}

TEST_F(WorkingCopyCommands, StatusHeaderAndOutsideAWorkingCopy) {
    pull(42, kR42);
    struct Case {
        const char* base_json;
        const char* header;
    };
    const Case cases[] = {
        {R"({"revision":42,"change_set":{"id":"a","number":7,"state":"open"}})",
         "base r42, change set CS-7 (open when last submitted)"},
        {R"({"revision":42,"change_set":{"id":"a","number":7,"state":null}})", "base r42, change set CS-7"},
        // Edited by hand: shown, not obeyed.
        {R"({"revision":42,"change_set":{"id":"a","number":7,"state":"\u001b[2J"}})",
         "base r42, change set CS-7 (\\x1b[2J when last submitted)"},
    };
    for (const Case& c : cases) {
        set_base_json(c.base_json);
        EXPECT_EQ(run({"status"}, wc).out, std::string(c.header) + "\nno changes\n") << c.base_json;
    }
    set_base_json(R"({"revision":42,"change_set":{"id":"a","number":7}})");
    EXPECT_NE(run({"-o", "json", "status"}, wc).out.find("\"change_set\": {\n    \"id\": \"a\",\n    \"number\": 7\n  },"),
              std::string::npos);

    for (const fs::path& outside : {dir.path(), fs::path("/")}) {
        testing::Outcome r = run({"status"}, outside);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "error: not in a working copy (run `wendlectl spec pull` first)\n");
    }
}

TEST_F(WorkingCopyCommands, PullRefusesToOverwriteLocalWork) {
    pull(42, kR42);
    dir.write("wc/layers/web.toml", layer("web", 3));
    dir.write("plain/layers/web.toml", "mine");
    struct Case {
        fs::path cwd;
        std::string dir;
        std::string error;
    };
    const Case cases[] = {
        {dir.path(), "wc", "the working copy has 1 changed file(s); submit them, or use `wendlectl rebase`"},
        {wc, "", "the working copy has 1 changed file(s); submit them, or use `wendlectl rebase`"},
        {dir.path(), "wc/layers/new", (wc / "layers/new").string() + " is inside the working copy " + wc.string()},
        {wc / "layers", ".", (wc / "layers/.").string() + " is inside the working copy " + wc.string()},
        {dir.path(), "plain", (dir / "plain").string() + " already contains spec files"},
    };
    const std::vector<std::string> before = tree_listing(dir.path());
    for (const Case& c : cases) {
        std::vector<std::string> args = {"spec", "pull"};
        if (!c.dir.empty()) args.push_back(c.dir);
        std::vector<std::string> requested;
        testing::Outcome r = run(args, c.cwd, {}, &requested);
        EXPECT_EQ(r.code, 2) << c.dir;
        EXPECT_EQ(r.err, "error: " + c.error + "\n");
        EXPECT_TRUE(requested.empty()) << c.dir;
    }
    EXPECT_EQ(tree_listing(dir.path()), before);

    // Files that are not spec files do not count, and stay.
    dir.write("docs/README.md", "readme");
    dir.write("docs/.git/config.toml", "hidden");
    testing::Outcome r = run({"spec", "pull", "docs", "--revision", "42"}, dir.path(), {{200, archive(kR42)}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(TempDir::read(dir / "docs/README.md"), "readme");
    EXPECT_EQ(read_spec_tree(dir / "docs").value(), kR42);
}

TEST_F(WorkingCopyCommands, RePullReplacesTheRevision) {
    const SpecFileMap r41 = revision({"layers/old/a.toml", "layers/web.toml"});
    pull(41, r41);
    dir.write("wc/README.md", "mine");
    // "wc/layers/.." is the root, not a directory inside it.
    testing::Outcome r = run({"spec", "pull", "..", "--revision", "42"}, wc / "layers", {{200, archive(kR42)}});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "r42: 3 files in " + (wc / "layers/..").string() + "\n");
    EXPECT_EQ(read_spec_tree(wc).value(), kR42);
    EXPECT_FALSE(fs::exists(wc / "layers/old"));
    EXPECT_EQ(TempDir::read(wc / "README.md"), "mine");
    EXPECT_EQ(TempDir::read(wc / ".wendlemarch/base.json"), "{\n  \"revision\": 42\n}\n");
}

TEST_F(WorkingCopyCommands, ChangeSetKeptOnTheSameRevisionUnlessGone) {
    const std::string with_change_set =
        "{\n  \"revision\": 42,\n  \"change_set\": {\n    \"id\": \"cs/7\",\n    \"number\": 7,\n"
        "    \"state\": \"open\"\n  }\n}\n";
    const std::string without = "{\n  \"revision\": 42\n}\n";
    struct Case {
        std::string revision;
        std::vector<std::pair<int, std::string>> change_set_reply;  // none: not asked
        std::string base_json;
    };
    const Case cases[] = {
        {"42", {{200, R"({"state":"open"})"}}, with_change_set},
        {"42", {{200, R"({"state":"approved"})"}}, with_change_set},
        {"42", {{200, R"({"state":7})"}}, with_change_set},
        {"42", {{200, "{}"}}, with_change_set},
        {"42", {{404, R"({"title":"Not Found"})"}}, without},
        {"42", {{200, R"({"state":"merged"})"}}, without},
        {"42", {{200, R"({"state":"closed"})"}}, without},
        {"41", {}, "{\n  \"revision\": 41\n}\n"},
    };
    for (const Case& c : cases) {
        set_base_json(without);
        pull(42, kR42);
        set_base_json(with_change_set);
        std::vector<std::pair<int, std::string>> replies = {{200, archive(kR42)}};
        replies.insert(replies.end(), c.change_set_reply.begin(), c.change_set_reply.end());
        std::vector<std::string> requested;
        testing::Outcome r = run({"spec", "pull", "wc", "--revision", c.revision}, dir.path(), replies, &requested);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(TempDir::read(wc / ".wendlemarch/base.json"), c.base_json) << c.revision << " " << r.out;
        EXPECT_EQ(requested.size(), 1 + c.change_set_reply.size());
        if (requested.size() == 2) {
            EXPECT_EQ(requested[1], "/api/v1/change-sets/cs%2F7");
        }
    }

    // Any other failure ends the pull before anything is written.
    set_base_json(with_change_set);
    testing::Outcome r = run({"spec", "pull", "wc", "--revision", "42"}, dir.path(),
                             {{200, archive(kR42)}, {500, R"({"title":"boom"})"}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(TempDir::read(wc / ".wendlemarch/base.json"), with_change_set);

    // An id that cannot be one path segment is refused before it asks: an
    // empty one would read the whole collection as the change set.
    const std::string empty_id =
        "{\n  \"revision\": 42,\n  \"change_set\": {\n    \"id\": \"\",\n    \"number\": 7\n  }\n}\n";
    set_base_json(empty_id);
    std::vector<std::string> requested;
    r = run({"spec", "pull", "wc", "--revision", "42"}, dir.path(), {{200, archive(kR42)}, {200, "{}"}}, &requested);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: the server's change set \"\" cannot name a resource\n");
    EXPECT_EQ(requested.size(), 1u);
    EXPECT_EQ(TempDir::read(wc / ".wendlemarch/base.json"), empty_id);
}

TEST_F(WorkingCopyCommands, PullFailuresWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::pair<int, std::string>> replies;
        int code;
        std::string error;
    };
    const Case cases[] = {
        {{}, {{200, R"({"revision":"42"})"}}, 1, "no revision in {\"revision\":\"42\"}"},
        {{}, {{200, R"({"revision":42})"}, {200, archive({{"../x.toml", "x"}})}}, 1,
         "archive contains an invalid path ../x.toml"},
        {{"--revision", "-1"}, {{200, "not an archive"}}, 1, "the revision archive is not gzip data"},
        {{"--revision", "7"}, {{409, R"({"title":"Conflict","code":"c"})"}}, 3, "409 Conflict (c)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"spec", "pull", "new"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        testing::Outcome r = run(args, dir.path(), c.replies);
        EXPECT_EQ(r.code, c.code) << c.error;
        EXPECT_EQ(r.err, "error: " + c.error + "\n");
        EXPECT_FALSE(fs::exists(dir / "new")) << c.error;
    }
    testing::Outcome bad = run({"spec", "pull", "new", "--revision", "4.5"}, dir.path());
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("invalid value '4.5' for '--revision <REVISION>'"), std::string::npos) << bad.err;
}

// The whole program against a loopback server: pull, then status in the new
// working copy.
TEST_F(WorkingCopyCommands, PullAndStatusOverHttp) {
    using api::testing::RawHttpServer;
    const std::string body = archive(kR42);
    LoopbackCli cli(dir / "conf", [&](const api::testing::RawRequest& request) {
        const std::string line = request.request_line();
        if (line == "GET /api/v1/spec/revisions/latest HTTP/1.1") return RawHttpServer::reply(200, R"({"revision":42})");
        if (line == "GET /api/v1/spec/revisions/42/archive HTTP/1.1") return RawHttpServer::reply(200, body);
        return RawHttpServer::reply(404, R"({"title":"Not Found"})");
    });
    testing::Outcome r = cli.run({"spec", "pull", "wc"}, dir.path());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "r42: 3 files in " + wc.string() + "\n");
    EXPECT_EQ(cli.server.requests().size(), 2u);
    dir.write("wc/layers/new.toml", layer("new"));
    r = cli.run({"status"}, wc / "layers");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "base r42\nA layers/new.toml\n");
    EXPECT_EQ(cli.server.requests().size(), 2u);
}

}  // namespace
}  // namespace wm::commands
