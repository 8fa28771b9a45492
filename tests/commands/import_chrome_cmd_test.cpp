// `test import-chrome` on files only: where the documents land, what is
// printed (text and JSON), the errors, and recorded passwords kept out of
// every file and every line of output.

#include <gtest/gtest.h>

#include <sstream>

#include "command_harness.hpp"
#include "temp_dir.hpp"
#include "wm/core/json.hpp"
#include "wm/core/toml_text.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::testing::TempDir;
using testing::Outcome;
using Words = std::vector<std::string>;

const fs::path kRecordings = fs::path(WM_COMMANDS_FIXTURES) / "recordings";

constexpr const char* kOwnerWarning = "warning: metadata.owner is unowned: set the owning team\n";
constexpr const char* kNoAssertions =
    "warning: the recording has no assertions: a waitFor on the last page's main heading was added; name it and "
    "add assertions\n";
constexpr const char* kDefaultSelector =
    "warning: the monitor's selector defaults to matchLabels role=synthetic-runner: adjust it to the runners that "
    "should run the test\n";

std::string hosts_warning(const std::string& hosts) {
    return "warning: allowHosts lists the recorded pages' hosts (" + hosts +
           "): add the hosts their scripts, styles and APIs load from; a run lists the requests it blocked in its "
           "output\n";
}

Json toml_document(const fs::path& path) {
    auto tree = read_toml(TempDir::read(path));
    EXPECT_TRUE(tree.ok()) << path;
    return tree.ok() ? *tree : Json();
}

std::vector<std::string> script_lines(const fs::path& test_file) {
    const Json test = toml_document(test_file);
    std::istringstream in(std::string(json::string_member(test["spec"], "script").value_or("")));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct ImportChromeCommand : ::testing::Test {
    TempDir dir;
    testing::CommandHarness last;

    ImportChromeCommand() {
        fs::create_directories(dir / "work");
        for (const char* name : {"shop.json", "login.json"})
            fs::copy_file(kRecordings / name, dir / "work" / name);
    }

    Outcome run(const Words& args, const fs::path& cwd = {}) {
        last = testing::CommandHarness{};
        last.cwd = cwd.empty() ? dir / "work" : cwd;
        Words words = {"test", "import-chrome"};
        words.insert(words.end(), args.begin(), args.end());
        Outcome r = last.run(words);
        EXPECT_TRUE(last.requests().empty());
        return r;
    }
    fs::path work(const std::string& name = "") const { return name.empty() ? dir / "work" : dir / "work" / name; }
};

TEST_F(ImportChromeCommand, OneNavigateWritesTheSmallestTestAndAgainReplacesIt) {
    Outcome r = run({"shop", "shop.json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "wrote " + work("tests/shop.toml").string() + "\n" + kOwnerWarning + kNoAssertions +
                         hosts_warning("shop.example"));
    EXPECT_EQ(script_lines(work("tests/shop.toml")),
              (Words{R"(// Imported from Chrome Recorder: "")", "", R"(app.step("shop.example/a/b");)",
                     "// TODO(import): recordings contain no assertions; name the main heading and assert what this "
                     "test proves",
                     R"(app.waitFor({ role: "heading" });)"}));
    Json test = toml_document(work("tests/shop.toml"));
    EXPECT_EQ(test["metadata"]["owner"], "unowned");
    EXPECT_EQ(json::to_compact(test["spec"]["browser"]),
              R"({"allowHosts":["shop.example"],"startUrl":"https://Shop.Example:8443/a/b"})");
    EXPECT_FALSE(fs::exists(work("monitors")));

    // A second run replaces the file; with an owner there is no owner warning.
    r = run({"shop", "shop.json", "--owner", "team-web", "--interval", "5m"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "wrote " + work("tests/shop.toml").string() + "\nwrote " + work("monitors/shop.toml").string() +
                         "\n" + kNoAssertions + hosts_warning("shop.example") + kDefaultSelector);
    EXPECT_EQ(toml_document(work("tests/shop.toml"))["metadata"]["owner"], "team-web");
    EXPECT_EQ(json::to_compact(toml_document(work("monitors/shop.toml"))["spec"]),
              R"({"interval":"5m","selector":{"matchLabels":{"role":"synthetic-runner"}},"test":"shop"})");
}

TEST_F(ImportChromeCommand, InsideAWorkingCopyTheDocumentsLandUnderItsRoot) {
    dir.write("wc/.wendlemarch/base.json", "{\"revision\": 3}\n");
    fs::create_directories(dir / "wc/deep/down");
    fs::copy_file(kRecordings / "shop.json", dir / "wc/deep/rec.json");
    Outcome r = run({"shop", "../rec.json", "--interval", "1h", "--selector", "role in (x)"}, dir / "wc/deep/down");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("wrote " + (dir / "wc/tests/shop.toml").string() + "\nwrote " +
                                  (dir / "wc/monitors/shop.toml").string() + "\n"))
        << r.out;
    EXPECT_EQ(r.out.find("synthetic-runner"), std::string::npos);
    EXPECT_EQ(json::to_compact(toml_document(dir / "wc/monitors/shop.toml")["spec"]["selector"]),
              R"({"matchExpressions":[{"key":"role","operator":"In","values":["x"]}]})");
    EXPECT_FALSE(fs::exists(dir / "wc/deep/down/tests"));
}

TEST_F(ImportChromeCommand, ConvertsARecordingAndReportsWhatItCouldNot) {
    Outcome r = run({"login", "login.json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> lines = script_lines(work("tests/login.toml"));
    auto has_line = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (const char* line : {
             R"(app.fill({ name: "E-Mail" }, "zoe@example.com");)",
             R"(app.fill({ name: "Passwort" }, app.secret("password"));)",
             R"(// TODO(import): {"selectors":[{"css":"#password"}],"type":"change","value":"…"})",
             "// alternatives: form > button.primary | xpath///form/button",
             R"(app.click({ role: "button", name: "Save" });)",
             R"(app.click({ pierce: ".menu" });)",
             R"(app.press("Enter");)",
             R"(app.waitFor({ url: "https://shop.example/account" });)",
             R"(app.upload({ css: "input[type=\"file\"]" }, "Report 1.pdf");)",
         })
        EXPECT_TRUE(has_line(line)) << line;

    // The dropped count comes before the warnings; the owner warning leads
    // them and the typed values close them; recording text cannot drive the
    // terminal.
    const std::string written = "wrote " + work("tests/login.toml").string() + "\n";
    EXPECT_TRUE(r.out.starts_with(written + "dropped 2 password value(s): use secret references\n" + kOwnerWarning))
        << r.out;
    EXPECT_TRUE(r.out.ends_with(
        "warning: line 5: typed value (15 characters) for { name: \"E-Mail\" } is a literal in the spec\n"))
        << r.out;
    for (const char* warning : {
             "warning: step 7: only an XPath or pierce selector ({ pierce: \".menu\" }); prefer a role and name\n",
             "warning: step 10: uploads Report 1.pdf: add the file to spec.files\n",
             "warning: step 11: runs in \\x1b[2Jpopup, imported as another page",
         })
        EXPECT_NE(r.out.find(warning), std::string::npos) << warning;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    for (const std::string& text : {r.out, r.err, TempDir::read(work("tests/login.toml"))})
        EXPECT_EQ(text.find("s3cret-Recorded"), std::string::npos) << text;
}

TEST_F(ImportChromeCommand, TheJsonReportNamesTheFilesAndTheTypedValues) {
    Outcome r = run({"-o", "json", "login", "login.json"});
    ASSERT_EQ(r.code, 0) << r.err;
    const Json report = json::parse(r.out).value();
    EXPECT_EQ(report["path"], "tests/login.toml");
    EXPECT_EQ(report["file"], work("tests/login.toml").string());
    EXPECT_TRUE(report["monitor"].is_null());
    EXPECT_EQ(report["dropped_passwords"], 2);
    EXPECT_EQ(json::to_compact(report["typed_values"]),
              R"([{"length":15,"line":5,"selector":"{ name: \"E-Mail\" }"}])");
    EXPECT_EQ(report["warnings"].front(), "metadata.owner is unowned: set the owning team");
    EXPECT_EQ(report["warnings"].back(),
              R"(line 5: typed value (15 characters) for { name: "E-Mail" } is a literal in the spec)");
    EXPECT_EQ(r.out.find("s3cret-Recorded"), std::string::npos);

    r = run({"-o", "json", "shop", "shop.json", "--interval", "5m"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(json::to_compact(json::parse(r.out).value()["monitor"]),
              R"({"file":")" + work("monitors/shop.toml").string() + R"(","path":"monitors/shop.toml"})");
}

TEST_F(ImportChromeCommand, RefusalsWriteNothing) {
    dir.write("work/trailing.json", R"({"steps": [{"type": "navigate", "url": "https://a.example/"}]} x)");
    dir.write("work/broken.json", R"({"steps": [{"type": "change", "value": "s3cret-Recorded-3" ]})");
    dir.write("work/empty.json", R"({"steps": []})");
    fs::create_directories(work("folder.json"));
    const struct {
        Words args;
        int code;
        std::string error;  // the start of standard error
    } cases[] = {
        {{"Bad_Name", "shop.json"}, 1, "error: invalid test: invalid test name \"Bad_Name\"\n"},
        {{"shop", "shop.json", "--selector", "role in (x)"},
         1,
         "error: invalid test: the selector is the monitor's; give an interval too\n"},
        {{"shop", "shop.json", "--selector", "role in ("}, 2, "error: invalid selector: "},
        {{"shop", "shop.json", "--interval", "soon"}, 1, "error: invalid test: "},
        {{"shop", "shop.json", "--owner", "Web Team"}, 1, "error: invalid test: owner \"Web Team\" is not a team slug"},
        {{"shop", "empty.json"}, 1, "error: invalid recording: the recording has no navigate step\n"},
        {{"shop", "trailing.json"}, 1, "error: trailing.json: "},
        {{"shop", "broken.json"}, 1, "error: broken.json: "},
        {{"shop", "missing.json"}, 1, "error: " + work("missing.json").string() + ": "},
        {{"shop", "folder.json"}, 1, "error: " + work("folder.json").string() + ": "},
    };
    for (const auto& c : cases) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args[1] << ": " << r.err;
        EXPECT_TRUE(r.err.starts_with(c.error)) << r.err;
        EXPECT_EQ(r.err.find("s3cret-Recorded"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(work("tests")));
    EXPECT_FALSE(fs::exists(work("monitors")));
}

}  // namespace
}  // namespace wm::commands
