// `diff` as a command line: which changes it shows and how, in each of its
// three forms.

#include "working_copy_fixture.hpp"

namespace wm::commands {
namespace {

using namespace testing;

// A layer as a user might write it: valid, not in canonical form.
std::string reordered_layer(std::string_view name, int precedence) {
    const std::string text = layer(name, precedence);
    return "kind=\"Layer\"\napiVersion=\"v1\"" + text.substr(text.find("\n\n"));
}

const std::string kWebDiff =
    "--- a/layers/web.toml\n+++ b/layers/web.toml\n@@ -6,6 +6,6 @@\n owner = \"team-web\"\n \n [spec]\n"
    "-precedence = 0\n+precedence = 5\n agentKind = \"telegraf\"\n selector = {}\n";

struct DiffCommand : WorkingCopyCommands {
    // r42 plus a file of three plain lines, then one change of each kind.
    void SetUp() override {
        SpecFileMap r42 = kR42;
        r42["layers/old.toml"] = "a\nb\nc\n";
        pull(42, r42);
        dir.write("wc/layers/web.toml", reordered_layer("web", 5));
        dir.write("wc/layers/cache.toml", reordered_layer("cache", 0));  // formatting only
        dir.write("wc/layers/db.toml", "kind = = 1\n");                   // not valid
        fs::remove(wc / "layers/old.toml");
        dir.write("wc/layers/sub/new.toml", "x\ny\nz");
    }
};

TEST_F(DiffCommand, UnifiedDiffsOfTheSelectedChanges) {
    const std::string db =
        "--- a/layers/db.toml\n+++ b/layers/db.toml\n@@ -1,11 +1 @@\n-apiVersion = \"v1\"\n-kind = \"Layer\"\n-\n"
        "-[metadata]\n-name = \"db\"\n-owner = \"team-web\"\n-\n-[spec]\n-precedence = 0\n-agentKind = \"telegraf\"\n"
        "-selector = {}\n+kind = = 1\n";
    const std::string old = "--- a/layers/old.toml\n+++ b/layers/old.toml\n@@ -1,3 +0,0 @@\n-a\n-b\n-c\n";
    const std::string added =
        "--- a/layers/sub/new.toml\n+++ b/layers/sub/new.toml\n@@ -0,0 +1,3 @@\n+x\n+y\n+z\n\\ No newline at end of file\n";
    struct Case {
        fs::path cwd;
        std::vector<std::string> paths;
        std::string out;
    };
    const Case cases[] = {
        {wc, {}, db + old + added + kWebDiff},
        {wc / "layers", {}, db + old + added + kWebDiff},
        {wc / "layers", {"web.toml", "../layers/web.toml", "cache.toml"}, kWebDiff},
        {wc, {"layers/sub/"}, added},
        {wc, {"layers/su"}, ""},
        {wc / "layers/sub", {".."}, db + old + added + kWebDiff},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"diff"};
        args.insert(args.end(), c.paths.begin(), c.paths.end());
        Outcome r = run(args, c.cwd);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.cwd << " " << args.size();
    }

    Outcome r = run({"diff", "../x"}, wc);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: ../x is outside the working copy " + wc.string() + "\n");
    EXPECT_EQ(r.out, "");
    r = run({"diff"}, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: not in a working copy (run `wendlectl spec pull` first)\n");
}

TEST_F(DiffCommand, StatAndJson) {
    Outcome r = run({"diff", "--stat"}, wc);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              " layers/db.toml | +1 -11\n"
              " layers/old.toml | +0 -3 (deleted)\n"
              " layers/sub/new.toml | +3 -0 (added)\n"
              " layers/web.toml | +1 -1\n"
              " 4 file(s) changed\n");
    EXPECT_EQ(run({"diff", "--stat", "layers/old.toml"}, wc).out, " layers/old.toml | +0 -3 (deleted)\n 1 file(s) changed\n");
    EXPECT_EQ(run({"diff", "--stat", "nothing"}, wc).out, " 0 file(s) changed\n");

    // The same replacement in three files is listed once; in one file, not.
    dir.write("wc/layers/cache.toml", reordered_layer("cache", 5));
    dir.write("wc/layers/db.toml", layer("db", 5));
    EXPECT_EQ(run({"diff", "--stat", "layers/cache.toml", "layers/db.toml", "layers/web.toml"}, wc).out,
              " layers/cache.toml | +1 -1\n"
              " layers/db.toml | +1 -1\n"
              " layers/web.toml | +1 -1\n"
              " 3 file(s) changed\n"
              "repeated replacements:\n"
              " 3 files:\n"
              "   -precedence = 0\n"
              "   +precedence = 5\n");
    EXPECT_EQ(run({"diff", "--stat", "layers/web.toml"}, wc).out, " layers/web.toml | +1 -1\n 1 file(s) changed\n");

    // JSON, with or without --stat.
    for (const char* stat : {"", "--stat"}) {
        std::vector<std::string> args = {"-o", "json", "diff", "layers/web.toml", "layers/old.toml"};
        if (*stat != '\0') args.push_back(stat);
        r = run(args, wc);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, "{\n  \"files\": [\n"
                         "    {\n      \"change\": \"deleted\",\n      \"path\": \"layers/old.toml\",\n"
                         "      \"unified\": \"--- a/layers/old.toml\\n+++ b/layers/old.toml\\n@@ -1,3 +0,0 @@\\n-a\\n-b\\n-c\\n\"\n"
                         "    },\n"
                         "    {\n      \"change\": \"modified\",\n      \"path\": \"layers/web.toml\",\n"
                         "      \"unified\": \"--- a/layers/web.toml\\n+++ b/layers/web.toml\\n@@ -6,6 +6,6 @@\\n "
                         "owner = \\\"team-web\\\"\\n \\n [spec]\\n-precedence = 0\\n+precedence = 5\\n "
                         "agentKind = \\\"telegraf\\\"\\n selector = {}\\n\"\n"
                         "    }\n  ],\n  \"from\": 42\n}\n");
    }
    EXPECT_EQ(run({"-o", "json", "diff", "nothing"}, wc).out, "{\n  \"files\": [],\n  \"from\": 42\n}\n");
}

TEST_F(DiffCommand, FileTextCannotDriveATerminal) {
    dir.write("wc/layers/db.toml", "title = \"\x1b]0;pwned\x07\"\r\n");
    testing::CommandHarness h;
    h.cwd = wc;
    const std::string raw = h.run({"diff", "layers/db.toml"}).out;
    EXPECT_NE(raw.find("+title = \"\x1b]0;pwned\x07\"\r\n"), std::string::npos) << raw;  // piped: as it is
    h.stdout_terminal = true;
    const std::string shown = h.run({"diff", "layers/db.toml"}).out;
    EXPECT_NE(shown.find("+title = \"\\x1b]0;pwned\\x07\"\r\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace wm::commands
