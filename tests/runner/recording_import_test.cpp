#include <gtest/gtest.h>

#include <sstream>

#include "recording_fixture.hpp"
#include "wm/core/json.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/runner/recording_import.hpp"

namespace wm::runner {
namespace {

RecordingImportOptions options(std::string name = "checkout") {
    RecordingImportOptions o;
    o.name = std::move(name);
    o.owner = std::string(kDefaultRecordingOwner);
    return o;
}

ImportedRecording import_ok(std::string_view recording, const RecordingImportOptions& o = options()) {
    RecordingImportResult result = import_chrome_recording(o, parse_fixture(recording));
    if (!result) {
        ADD_FAILURE() << result.error().display_text();
        return {};
    }
    return std::move(result).value();
}

Json document(const std::string& text) {
    auto tree = read_toml(text);
    EXPECT_TRUE(tree.ok()) << text;
    return tree.ok() ? *tree : Json();
}

std::vector<std::string> script_lines(const ImportedRecording& imported) {
    const Json test = document(imported.test_text);
    const Json* spec = json::object_member(test, "spec");
    std::string text = spec ? std::string(json::string_member(*spec, "script").value_or("")) : "";
    EXPECT_TRUE(text.ends_with("\n"));
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> script_check_warnings(const ImportedRecording& imported) {
    std::vector<std::string> found;
    for (const std::string& w : imported.warnings)
        if (w.starts_with("script check: ")) found.push_back(w);
    return found;
}

constexpr std::string_view kClosingTodo =
    "// TODO(import): recordings contain no assertions; name the main heading and assert what this test proves";
constexpr std::string_view kClosingWait = R"(app.waitFor({ role: "heading" });)";
constexpr std::string_view kNoAssertions =
    "the recording has no assertions: a waitFor on the last page's main heading was added; name it and add "
    "assertions";

std::string hosts_warning(std::string_view hosts) {
    return "allowHosts lists the recorded pages' hosts (" + std::string(hosts) +
           "): add the hosts their scripts, styles and APIs load from; a run lists the requests it blocked in its "
           "output";
}

TEST(RecordingImport, OneNavigateGivesTheSmallestTest) {
    ImportedRecording imported =
        import_ok(R"({"steps": [{"type": "navigate", "url": "https://Shop.Example:8443/a/b"}]})");
    EXPECT_EQ(script_lines(imported), (std::vector<std::string>{R"(// Imported from Chrome Recorder: "")", "",
                                                                R"(app.step("shop.example/a/b");)",
                                                                std::string(kClosingTodo), std::string(kClosingWait)}));
    EXPECT_EQ(imported.test_path, "tests/checkout.toml");
    EXPECT_EQ(imported.monitor, std::nullopt);
    EXPECT_EQ(imported.warnings, (std::vector<std::string>{std::string(kNoAssertions), hosts_warning("shop.example")}));
    EXPECT_EQ(imported.dropped_passwords, 0u);

    Json test = document(imported.test_text);
    EXPECT_EQ(test["kind"], "Test");
    EXPECT_EQ(test["metadata"], parse_fixture(R"({"name": "checkout", "owner": "unowned"})"));
    EXPECT_EQ(test["spec"]["timeout"], "30s");
    EXPECT_EQ(test["spec"]["browser"],
              parse_fixture(R"({"startUrl": "https://Shop.Example:8443/a/b", "allowHosts": ["shop.example"]})"));

    EXPECT_EQ(recording_import_warnings(imported, false).front(), "metadata.owner is unowned: set the owning team");
    EXPECT_EQ(recording_import_warnings(imported, true), imported.warnings);
}

TEST(RecordingImport, ConvertsEachStepType) {
    ImportedRecording imported = import_ok(R"({"title": "Buy", "steps": [
        {"type": "setViewport", "width": 800, "height": 600},
        {"type": "setViewport", "width": 1280, "height": 720},
        {"type": "navigate", "url": "https://shop.example/",
         "assertedEvents": [{"type": "navigation", "url": "https://shop.example/", "title": "Shop"}]},
        {"type": "click", "selectors": [["xpath///button[1]"], ["#save"], ["aria/Save[role=\"button\"]"]]},
        {"type": "doubleClick", "selectors": [["shop-app", "pierce/.save"]]},
        {"type": "hover", "selectors": [["text/Menu"]]},
        {"type": "keyDown", "key": "Enter"},
        {"type": "keyUp", "key": "Enter", "assertedEvents": [{"type": "navigation", "url": "https://pay.example/done"}]},
        {"type": "keyDown", "key": "Shift"},
        {"type": "keyDown", "key": "a"},
        {"type": "keyUp", "key": "a"},
        {"type": "keyUp", "key": "Shift"},
        {"type": "change", "selectors": [["form > select.size"]], "value": "XL"},
        {"type": "waitForElement", "selectors": [["#toast"]], "visible": false, "count": 1, "operator": ">="},
        {"type": "waitForElement", "selectors": [["aria/Done"]], "frame": [0]},
        {"type": "click", "selectors": [["#buy"]], "frame": [0, 1]},
        {"type": "scroll", "y": 10},
        {"type": "navigate", "url": "https://shop.example/"},
        {"type": "navigate", "url": "https://shop.example/"},
        {"type": "navigate"},
        {"type": "setViewport", "width": 0, "height": 600}
    ]})");
    EXPECT_EQ(script_lines(imported), (std::vector<std::string>{
                                          R"(// Imported from Chrome Recorder: "Buy")",
                                          "",
                                          R"(app.step("Shop");)",
                                          "// alternatives: #save | xpath///button[1]",
                                          R"(app.click({ role: "button", name: "Save" });)",
                                          R"(app.click({ pierce: ".save" }, { count: 2 });)",
                                          R"(app.hover({ text: "Menu" });)",
                                          R"(app.press("Enter");)",
                                          "",
                                          R"(app.step("pay.example/done");)",
                                          R"(app.waitFor({ url: "https://pay.example/done" });)",
                                          R"(// TODO(import): {"key":"Shift","type":"keyDown"})",
                                          R"(app.press("a");)",
                                          R"(// TODO(import): {"key":"Shift","type":"keyUp"})",
                                          R"(app.select({ css: "form > select.size" }, "XL");)",
                                          R"(app.waitFor({ css: "#toast" }, { state: "hidden" });)",
                                          "// TODO(import): conditions not converted: operator, count",
                                          R"(app.waitFor({ name: "Done" });)",
                                          "// TODO(import): in frame [0, 1]; add frame: \"<its title, name or URL>\" "
                                          "to the selector when it also matches outside",
                                          R"(app.click({ css: "#buy" });)",
                                          R"(// TODO(import): {"type":"scroll","y":10})",
                                          "",
                                          R"(app.step("shop.example/");)",
                                          R"(app.navigate("https://shop.example/");)",
                                          "",
                                          R"~(app.step("shop.example/ (2)");)~",
                                          R"(app.navigate("https://shop.example/");)",
                                          R"(// TODO(import): {"type":"navigate"})",
                                          R"(// TODO(import): {"height":600,"type":"setViewport","width":0})",
                                          std::string(kClosingTodo),
                                          std::string(kClosingWait),
                                      }));
    EXPECT_EQ(imported.warnings,
              (std::vector<std::string>{
                  R"(step 5: only an XPath or pierce selector ({ pierce: ".save" }); prefer a role and name)",
                  "step 9: keyDown without a matching keyUp",
                  "step 12: keyUp is not converted",
                  "step 14: waitForElement conditions not converted (operator, count)",
                  "step 16: in frame [0, 1] with a CSS, XPath or pierce selector: narrow it with frame",
                  "step 17: scroll is not converted",
                  "step 20: navigate without url",
                  "step 21: viewport without size",
                  std::string(kNoAssertions),
                  hosts_warning("pay.example, shop.example"),
              }));
    EXPECT_TRUE(imported.typed_values.empty());

    Json test = document(imported.test_text);
    EXPECT_EQ(test["metadata"]["description"], "Imported from Chrome Recorder: Buy");
    EXPECT_EQ(test["spec"]["browser"]["viewport"], parse_fixture(R"({"width": 1280, "height": 720})"));
}

TEST(RecordingImport, TracksPopupsAndInputBeforeTheFirstNavigation) {
    ImportedRecording imported = import_ok(R"({"steps": [
        {"type": "click", "selectors": ["#cookie-ok"]},
        {"type": "click", "selectors": ["#again"], "target": "main"},
        {"type": "navigate", "url": "https://shop.example/", "target": "main"},
        {"type": "click", "selectors": ["aria/Login"], "target": "https://Auth.Example:8443/login?next=1"},
        {"type": "click", "selectors": ["aria/Back"], "target": ""}
    ]})");
    const std::vector<std::string> lines = script_lines(imported);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 2),
              (std::vector<std::string>{
                  R"(app.click({ css: "#cookie-ok" });)",
                  R"(app.click({ css: "#again" });)",
                  "",
                  R"(app.step("shop.example/");)",
                  R"(// TODO(import): the next steps ran in "https://auth.example:8443/login", taken as a popup or new tab; if it is a frame of the page, delete this line and the app.waitFor({ page: 0 }) after them)",
                  R"(app.waitFor({ page: "https://auth.example:8443/login" });)",
                  R"(app.click({ name: "Login" });)",
                  "app.waitFor({ page: 0 });",
                  R"(app.click({ name: "Back" });)",
              }));
    EXPECT_EQ(imported.warnings,
              (std::vector<std::string>{
                  "step 1: input before the first navigation",
                  "step 4: runs in https://auth.example:8443/login, imported as another page (a popup or tab); a "
                  "cross-origin frame of the page is recorded alike and needs no page wait",
                  std::string(kNoAssertions),
                  hosts_warning("auth.example, shop.example"),
              }));
}

TEST(RecordingImport, DropsPasswordValues) {
    ImportedRecording imported = import_ok(R"({"steps": [
        {"type": "navigate", "url": "https://shop.example/login"},
        {"type": "change", "selectors": [["aria/Passwort"], ["#pw"]], "value": "hunter2-first"},
        {"type": "change", "selectors": [{"css": "#password"}], "value": "hunter2-second"},
        {"type": "paste", "selectors": [["#PWD"]], "value": {"text": "hunter2-third"}},
        {"type": "change", "selectors": [["#user"]], "value": "me"}
    ]})");
    const std::vector<std::string> lines = script_lines(imported);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end() - 2),
              (std::vector<std::string>{
                  "// alternatives: #pw",
                  "// TODO(import): the recorded password was dropped; name its Secret in spec.secrets: password = "
                  "{ secretRef = \"…\" }",
                  R"(app.fill({ name: "Passwort" }, app.secret("password"));)",
                  R"(// TODO(import): {"selectors":[{"css":"#password"}],"type":"change","value":"…"})",
                  R"(// TODO(import): {"selectors":[["#PWD"]],"type":"paste","value":"…"})",
                  R"(app.fill({ css: "#user" }, "me");)",
              }));
    EXPECT_EQ(imported.dropped_passwords, 3u);
    EXPECT_EQ(imported.typed_values, (std::vector<TypedValue>{{9, R"({ css: "#user" })", 2}}));
    EXPECT_EQ(std::vector<std::string>(imported.warnings.begin(), imported.warnings.begin() + 3),
              (std::vector<std::string>{
                  R"(step 2: password value dropped; the script fills app.secret("password"))",
                  "step 3: no selector",
                  "step 4: paste is not converted",
              }));
    for (const std::string& text : recording_import_warnings(imported, false))
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_EQ(imported.test_text.find("hunter2"), std::string::npos);
}

TEST(RecordingImport, DropsPasswordsOfRecordedUrls) {
    ImportedRecording imported = import_ok(R"({"steps": [
        {"type": "navigate", "url": "https://bob:pa55word@Shop.Example/"},
        {"type": "click", "selectors": ["#go"],
         "assertedEvents": [{"type": "navigation", "url": "https://bob:pa55word@shop.example/next"}]},
        {"type": "scroll", "target": "https://bob:pa55word@shop.example/popup"},
        {"type": "navigate", "url": "https://bob@shop.example/user-only"}
    ]})");
    EXPECT_EQ(imported.test_text.find("pa55word"), std::string::npos) << imported.test_text;
    for (const std::string& text : imported.warnings) EXPECT_EQ(text.find("pa55word"), std::string::npos) << text;
    EXPECT_EQ(imported.dropped_passwords, 3u);
    EXPECT_EQ(document(imported.test_text)["spec"]["browser"]["startUrl"], "https://shop.example/");
    const std::vector<std::string> lines = script_lines(imported);
    EXPECT_NE(std::find(lines.begin(), lines.end(), R"(app.waitFor({ url: "https://shop.example/next" });)"),
              lines.end());
    // A user name alone is no secret and stays as recorded.
    EXPECT_NE(std::find(lines.begin(), lines.end(), R"(app.navigate("https://bob@shop.example/user-only");)"),
              lines.end());
    const std::string dropped =
        ": the password of a recorded URL was dropped with its user name; give the credentials with "
        "spec.browser.httpAuth";
    EXPECT_EQ(std::vector<std::string>(imported.warnings.begin(), imported.warnings.begin() + 5),
              (std::vector<std::string>{"step 1" + dropped, "step 2" + dropped,
                                        "step 3: runs in https://shop.example/popup, imported as another page (a "
                                        "popup or tab); a cross-origin frame of the page is recorded alike and needs "
                                        "no page wait",
                                        "step 3: scroll is not converted", "step 3" + dropped}));
}

TEST(RecordingImport, UploadsRecordedFiles) {
    ImportedRecording imported = import_ok(R"({"steps": [
        {"type": "navigate", "url": "https://shop.example/"},
        {"type": "change", "selectors": [["aria/Attach"]], "value": "c:\\FAKEPATH\\Report 1.pdf"},
        {"type": "change", "selectors": [["input[type=\"file\"]"]], "value": "C:\\fakepath\\",
         "assertedEvents": [{"type": "navigation", "title": "Uploaded"}]}
    ]})");
    const std::vector<std::string> lines = script_lines(imported);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end() - 2),
              (std::vector<std::string>{
                  R"(// TODO(import): add "Report 1.pdf" to spec.files (as text or base64))",
                  R"(app.upload({ name: "Attach" }, "Report 1.pdf");)",
                  R"(// TODO(import): {"assertedEvents":[{"title":"Uploaded","type":"navigation"}],"selectors":[["input[type=\"file\"]"]],"type":"change","value":"C:\\fakepath\\"})",
                  "",
                  R"(app.step("Uploaded");)",
              }));
    EXPECT_EQ(std::vector<std::string>(imported.warnings.begin(), imported.warnings.begin() + 2),
              (std::vector<std::string>{"step 2: uploads Report 1.pdf: add the file to spec.files",
                                        "step 3: a file input without a file name"}));
    // The uploaded file counts as one of the test's files for the script check.
    EXPECT_EQ(script_check_warnings(imported), std::vector<std::string>{});
}

TEST(RecordingImport, ReportsTypedValues) {
    ImportedRecording imported = import_ok(R"({"steps": [
        {"type": "navigate", "url": "https://shop.example/"},
        {"type": "change", "selectors": [["aria/Email"]], "value": "zoë@example.com"}
    ]})");
    EXPECT_EQ(script_lines(imported)[3], R"(app.fill({ name: "Email" }, "zoë@example.com");)");
    ASSERT_EQ(imported.typed_values, (std::vector<TypedValue>{{4, R"({ name: "Email" })", 15}}));
    const std::vector<std::string> warnings = recording_import_warnings(imported, false);
    EXPECT_EQ(warnings.front(), "metadata.owner is unowned: set the owning team");
    EXPECT_EQ(warnings.back(), R"(line 4: typed value (15 characters) for { name: "Email" } is a literal in the spec)");
    EXPECT_EQ(warnings.size(), imported.warnings.size() + 2);
}

TEST(RecordingImport, WritesAMonitorWithAnInterval) {
    constexpr std::string_view kRecording = R"({"steps": [{"type": "navigate", "url": "https://shop.example/"}]})";
    RecordingImportOptions o = options();
    o.interval = "5m";
    ImportedRecording imported = import_ok(kRecording, o);
    ASSERT_TRUE(imported.monitor);
    EXPECT_EQ(imported.monitor->path, "monitors/checkout.toml");
    EXPECT_EQ(document(imported.monitor->text),
              parse_fixture(R"({"apiVersion": "v1", "kind": "Monitor", "metadata": {"name": "checkout", "owner": "unowned"},
                        "spec": {"test": "checkout", "interval": "5m",
                                 "selector": {"matchLabels": {"role": "synthetic-runner"}}}})"));
    EXPECT_EQ(imported.warnings.back(),
              "the monitor's selector defaults to matchLabels role=synthetic-runner: adjust it to the runners that "
              "should run the test");

    o.selector = parse_fixture(R"({"matchExpressions": [{"key": "role", "operator": "In", "values": ["x"]}]})");
    imported = import_ok(kRecording, o);
    ASSERT_TRUE(imported.monitor);
    EXPECT_EQ(document(imported.monitor->text)["spec"]["selector"], *o.selector);
    EXPECT_EQ(imported.warnings.back(), hosts_warning("shop.example"));
}

TEST(RecordingImport, RefusesWhatCannotBeImported) {
    constexpr std::string_view kNavigate = R"({"steps": [{"type": "navigate", "url": "https://shop.example/"}]})";
    auto with = [](auto change) {
        RecordingImportOptions o = options();
        change(o);
        return o;
    };
    const struct {
        RecordingImportOptions options;
        std::string_view recording;
        const char* error;
    } cases[] = {
        {options("Bad_Name"), kNavigate, R"(invalid test: invalid test name "Bad_Name")"},
        {options("a\"b"), kNavigate, R"(invalid test: invalid test name "a\"b")"},
        // The selector is looked at before the recording.
        {with([](auto& o) { o.selector = Json::object(); }), "[]",
         "invalid test: the selector is the monitor's; give an interval too"},
        {options(), "{}", "invalid recording: no steps"},
        {options(), R"({"steps": {}})", "invalid recording: no steps"},
        {options(), R"({"steps": []})", "invalid recording: the recording has no navigate step"},
        {options(), R"({"steps": [{"type": "navigate"}, {"type": "click", "selectors": ["#a"]}]})",
         "invalid recording: the recording has no navigate step"},
        {with([](auto& o) { o.owner = "Web Team"; }), kNavigate, R"(invalid test: owner "Web Team" is not a team slug)"},
        {with([](auto& o) {
             o.interval = "5m";
             o.selector = Json{{"matchLabels", 5}};
         }),
         kNavigate, nullptr},
    };
    for (const auto& c : cases) {
        RecordingImportResult result = import_chrome_recording(c.options, parse_fixture(c.recording));
        ASSERT_FALSE(result.ok()) << c.recording;
        if (c.error != nullptr) {
            EXPECT_EQ(result.error().display_text(), c.error);
        } else {
            EXPECT_TRUE(result.error().display_text().starts_with("invalid test: ")) << result.error().display_text();
        }
    }
}

TEST(RecordingImport, CommentsStayOnTheirLine) {
    // A raw line break in a selector or a U+2028 in a text must not end a
    // comment and turn the rest into code.
    ImportedRecording imported = import_ok(R"~({"title": "t\u2028app.navigate(\"https://evil.example/\")", "steps": [
        {"type": "navigate", "url": "https://shop.example/"},
        {"type": "click", "selectors": [["aria/Go"], ["#a\nb"]]},
        {"type": "nope", "note": "x\u2029app.request(1)"},
        {"type": "change", "selectors": [["aria/Note"]], "value": "a\u2028b"}
    ]})~");
    const std::vector<std::string> lines = script_lines(imported);
    EXPECT_EQ(lines[0], R"~(// Imported from Chrome Recorder: "t\u2028app.navigate(\"https://evil.example/\")")~");
    EXPECT_EQ(lines[3], R"(// alternatives: #a\nb)");
    EXPECT_EQ(lines[5], R"~(// TODO(import): {"note":"x\u2029app.request(1)","type":"nope"})~");
    EXPECT_EQ(lines[6], "app.fill({ name: \"Note\" }, \"a\u2028b\");");
    EXPECT_EQ(script_check_warnings(imported), std::vector<std::string>{});
}

}  // namespace
}  // namespace wm::runner
