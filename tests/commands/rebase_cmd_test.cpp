// `rebase` against a loopback server: the three-way decision of every file,
// the text and JSON results, the change set, and failures that must leave
// the working copy on its old revision.

#include "working_copy_fixture.hpp"
#include "wm/commands/rebase.hpp"

namespace wm::commands {
namespace {

using namespace testing;
using api::testing::RawHttpServer;

// Serves revision `latest` and answers for the change set.
struct RebaseCommand : WorkingCopyCommands {
    std::int64_t latest = 42;
    SpecFileMap next;
    std::pair<int, std::string> change_set_reply{404, R"({"title":"Not Found"})"};
    LoopbackCli cli{dir / "conf", [this](const api::testing::RawRequest& request) {
                        const std::string line = request.request_line();
                        if (line == "GET /api/v1/spec/revisions/latest HTTP/1.1")
                            return RawHttpServer::reply(200, R"({"revision":)" + std::to_string(latest) + "}");
                        if (line == "GET /api/v1/spec/revisions/" + std::to_string(latest) + "/archive HTTP/1.1") {
                            return RawHttpServer::reply(200, archive(next));
                        }
                        if (line.starts_with("GET /api/v1/change-sets/"))
                            return RawHttpServer::reply(change_set_reply.first, change_set_reply.second);
                        return RawHttpServer::reply(404, R"({"title":"Not Found"})");
                    }};

    Outcome rebase(const std::vector<std::string>& global = {}) {
        std::vector<std::string> args = global;
        args.push_back("rebase");
        return cli.run(args, wc / "layers");
    }
    std::string base_json() const { return TempDir::read(wc / ".wendlemarch/base.json"); }
};

std::string lines(std::initializer_list<const char*> list) {
    std::string out;
    for (const char* line : list) out += std::string(line) + "\n";
    return out;
}

TEST_F(RebaseCommand, DecidesEveryFileThreeWays) {
    const std::string abc = lines({"a", "b", "c"});
    const std::string long_text = lines({"1", "2", "3", "4", "5", "6"});
    SpecFileMap r41 = {
        {"layers/both-apart.toml", long_text},  {"layers/both-same-line.toml", abc},
        {"layers/down-only.toml", abc},          {"layers/gone/up-deleted.toml", abc},
        {"layers/local-deleted-up-changed.toml", abc}, {"layers/local-deleted.toml", abc},
        {"layers/local-only.toml", abc},         {"layers/up-deleted-local-changed.toml", abc},
        {"layers/up-only.toml", abc},
    };
    const SpecFileMap reformatted = revision({"layers/reformatted.toml"});
    r41.insert(reformatted.begin(), reformatted.end());
    pull(41, r41);

    // Local edits.
    dir.write("wc/layers/both-apart.toml", lines({"ONE", "2", "3", "4", "5", "6"}));
    dir.write("wc/layers/both-same-line.toml", lines({"a", "B", "c"}));
    dir.write("wc/layers/local-only.toml", lines({"a", "b", "local"}));
    dir.write("wc/layers/up-deleted-local-changed.toml", "a\nmine");  // no final line feed
    fs::remove(wc / "layers/local-deleted.toml");
    fs::remove(wc / "layers/local-deleted-up-changed.toml");
    dir.write("wc/layers/added-both-same.toml", "same\n");
    dir.write("wc/layers/added-both-differ.toml", "mine\n");
    dir.write("wc/layers/added-local.toml", "local\n");
    const std::string cache = layer("reformatted");
    dir.write("wc/layers/reformatted.toml", "kind=\"Layer\"\napiVersion=\"v1\"" + cache.substr(cache.find("\n\n")));

    // Upstream changes.
    next = r41;
    next["layers/both-apart.toml"] = lines({"1", "2", "3", "4", "5", "SIX"});
    next["layers/both-same-line.toml"] = lines({"a", "b", "C"});
    next["layers/up-only.toml"] = lines({"up", "b", "c"});
    next.erase("layers/gone/up-deleted.toml");
    next.erase("layers/up-deleted-local-changed.toml");
    next["layers/local-deleted-up-changed.toml"] = lines({"a", "b", "new"});
    next["layers/added-both-same.toml"] = "same\n";
    next["layers/added-both-differ.toml"] = "theirs\n";
    next["layers/added-up.toml"] = "fresh\n";

    Outcome r = rebase();
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "rebased:       r41 \u2192 r42\n"
              "files updated: 9\n"
              "conflict: layers/added-both-differ.toml\n"
              "conflict: layers/both-same-line.toml\n"
              "conflict: layers/local-deleted-up-changed.toml\n"
              "conflict: layers/up-deleted-local-changed.toml\n");

    const std::map<std::string, std::string> expected = {
        {"layers/added-both-differ.toml", "<<<<<<< working copy\nmine\n=======\ntheirs\n>>>>>>> r42\n"},
        {"layers/added-both-same.toml", "same\n"},
        {"layers/added-local.toml", "local\n"},
        {"layers/added-up.toml", "fresh\n"},
        {"layers/both-apart.toml", lines({"ONE", "2", "3", "4", "5", "SIX"})},
        {"layers/both-same-line.toml", "a\n<<<<<<< working copy\nB\nc\n=======\nb\nC\n>>>>>>> r42\n"},
        {"layers/down-only.toml", abc},
        {"layers/local-deleted-up-changed.toml", "<<<<<<< working copy\n# (deleted)\n=======\na\nb\nnew\n>>>>>>> r42\n"},
        {"layers/local-only.toml", lines({"a", "b", "local"})},
        {"layers/reformatted.toml", r41.at("layers/reformatted.toml")},
        {"layers/up-deleted-local-changed.toml", "<<<<<<< working copy\na\nmine\n=======\n# (deleted)\n>>>>>>> r42\n"},
        {"layers/up-only.toml", lines({"up", "b", "c"})},
    };
    const SpecFileMap working = read_spec_tree(wc).value();
    EXPECT_EQ((std::map<std::string, std::string>(working.begin(), working.end())), expected);
    EXPECT_FALSE(fs::exists(wc / "layers/gone"));
    EXPECT_EQ(read_spec_tree(wc / ".wendlemarch/base").value(), next);
    EXPECT_EQ(base_json(), "{\n  \"revision\": 42\n}\n");

    // Conflicted files count as changes against the new base.
    EXPECT_EQ(cli.run({"status"}, wc).out,
              "base r42\n"
              "M layers/added-both-differ.toml  (1 syntax error(s))\n"
              "A layers/added-local.toml  (1 syntax error(s))\n"
              "M layers/both-apart.toml  (1 syntax error(s))\n"
              "M layers/both-same-line.toml  (1 syntax error(s))\n"
              "M layers/local-deleted-up-changed.toml  (1 syntax error(s))\n"
              "D layers/local-deleted.toml\n"
              "M layers/local-only.toml  (1 syntax error(s))\n"
              "A layers/up-deleted-local-changed.toml  (1 syntax error(s))\n");
}

TEST_F(RebaseCommand, JsonResultAndAlreadyLatest) {
    pull(41, kR42);
    dir.write("wc/layers/web.toml", "mine\n");
    next = kR42;
    next["layers/web.toml"] = "theirs\n";
    next.erase("layers/db.toml");
    next["layers/new.toml"] = "new\n";

    Outcome r = rebase({"-o", "json"});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(r.out,
              "{\n  \"changed\": [\n    \"layers/db.toml\",\n    \"layers/new.toml\",\n    \"layers/web.toml\"\n  ],\n"
              "  \"conflicts\": [\n    \"layers/web.toml\"\n  ],\n  \"from\": 41,\n  \"revision\": 42\n}\n");

    const std::vector<std::string> before = tree_listing(wc);
    r = rebase();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "already at the latest revision r42\n");
    r = rebase({"-o", "json"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "{\n  \"changed\": [],\n  \"conflicts\": [],\n  \"revision\": 42\n}\n");
    EXPECT_EQ(tree_listing(wc), before);
}

TEST_F(RebaseCommand, ChangeSetDroppedOnlyWhenFinished) {
    const std::string with_change_set =
        "{\n  \"revision\": 41,\n  \"change_set\": {\n    \"id\": \"cs/7\",\n    \"number\": 7,\n"
        "    \"state\": \"open\"\n  }\n}\n";
    struct Case {
        std::int64_t latest;
        std::pair<int, std::string> reply;
        bool kept;
    };
    const Case cases[] = {
        {41, {200, R"({"state":"merged"})"}, false}, {42, {200, R"({"state":"merged"})"}, false},
        {42, {200, R"({"state":"closed"})"}, false}, {41, {404, R"({"title":"Not Found"})"}, true},
        {42, {404, R"({"title":"Not Found"})"}, true}, {42, {200, R"({"state":"approved"})"}, true},
        {42, {200, R"({"state":null})"}, true},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove_all(wc, ec);
        pull(41, kR42);
        dir.write("wc/.wendlemarch/base.json", with_change_set);
        latest = c.latest;
        next = kR42;
        change_set_reply = c.reply;
        Outcome r = rebase();
        ASSERT_EQ(r.code, 0) << r.err;
        std::string expected = with_change_set;
        if (c.latest == 42) expected.replace(expected.find("41"), 2, "42");
        if (!c.kept) expected = "{\n  \"revision\": " + std::to_string(c.latest) + "\n}\n";
        EXPECT_EQ(base_json(), expected) << c.latest << " " << c.reply.second;
    }
    const size_t asked = cli.server.requests().size();
    EXPECT_EQ(cli.server.requests()[asked - 2].request_line(), "GET /api/v1/change-sets/cs%2F7 HTTP/1.1");

    // Any other failure of the change-set request ends the rebase before a write.
    dir.write("wc/.wendlemarch/base.json", with_change_set);
    change_set_reply = {500, R"({"title":"boom"})"};
    const std::vector<std::string> before = tree_listing(wc);
    Outcome r = rebase();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(tree_listing(wc), before);
}

TEST_F(RebaseCommand, RefusalsLeaveTheOldRevision) {
    pull(41, kR42);
    const std::string base41 = base_json();
    next = kR42;
    next["layers/web.toml"] = "theirs\n";
    next["zz/a.toml"] = "new\n";
    dir.write("wc/layers/cache.toml", "mine\n");

    // A plain file where the new revision needs a directory: refused before
    // any write, even for a process that may write anywhere.
    dir.write("wc/zz", "a plain file");
    std::vector<std::string> before = tree_listing(wc);
    Outcome r = rebase();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: writing " + (wc / "zz/a.toml").string() + ": " + (wc / "zz").string() +
                         " is not a directory\n");
    EXPECT_EQ(tree_listing(wc), before);
    EXPECT_EQ(base_json(), base41);
    fs::remove(wc / "zz");

    // A file edited after the plan was made is not overwritten.
    const SpecFileMap working = read_spec_tree(wc).value();
    const RebasePlan plan = plan_rebase(read_spec_tree(wc / ".wendlemarch/base").value(), working, next, 42);
    ASSERT_TRUE(plan.updates.contains("layers/web.toml"));
    EXPECT_TRUE(check_rebase_writes(WorkingCopy::open(wc).value(), plan, working));
    dir.write("wc/layers/web.toml", "edited meanwhile\n");
    auto refused = check_rebase_writes(WorkingCopy::open(wc).value(), plan, working);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().full_text(), "layers/web.toml changed while the rebase ran; nothing was written, run it again");

    r = cli.run({"rebase"}, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: not in a working copy (run `wendlectl spec pull` first)\n");
}

}  // namespace
}  // namespace wm::commands
