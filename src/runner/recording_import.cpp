#include "wm/runner/recording_import.hpp"

#include <map>
#include <set>
#include <utility>

#include "wm/core/json.hpp"
#include "wm/core/kinds.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/utf8.hpp"
#include "wm/runner/recording_steps.hpp"
#include "wm/runner/script_check.hpp"
#include "wm/spec/canonical.hpp"
#include "wm/spec/validate.hpp"

namespace wm::runner {

namespace {

constexpr std::string_view kTodo = "// TODO(import): ";

std::string js(std::string_view text) { return json::string_literal(text); }

// A comment of the script must stay on its line: a line terminator among the
// texts it shows (a raw selector, or U+2028 and U+2029, which JSON string
// literals keep) would end the comment and make the rest code. They are
// written as their escapes, which read back as the same text in JSON.
std::string comment(std::string text) {
    static constexpr std::string_view kLineSeparator = "\xe2\x80\xa8";
    static constexpr std::string_view kParagraphSeparator = "\xe2\x80\xa9";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = std::string_view(text).substr(i);
        if (text[i] == '\n') {
            out += "\\n";
        } else if (text[i] == '\r') {
            out += "\\r";
        } else if (rest.starts_with(kLineSeparator)) {
            out += "\\u2028";
            i += 2;
        } else if (rest.starts_with(kParagraphSeparator)) {
            out += "\\u2029";
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) {
        if (&item != &items.front()) out += separator;
        out += item;
    }
    return out;
}

std::string_view text_member(const Json& step, std::string_view key) {
    return json::string_member(step, key).value_or("");
}

// A JSON integer of 1 or more (not a fraction, not negative).
std::optional<std::uint64_t> positive_integer(const Json& step, std::string_view key) {
    const Json* value = json::member(step, key);
    if (value == nullptr || !value->is_number_integer()) return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        return n > 0 ? std::optional(n) : std::nullopt;
    }
    const auto n = value->get<std::int64_t>();
    return n > 0 ? std::optional(static_cast<std::uint64_t>(n)) : std::nullopt;
}

// The working state of one conversion.
class ScriptBuilder {
public:
    explicit ScriptBuilder(std::string_view title) {
        lines.push_back(comment("// Imported from Chrome Recorder: " + js(title)));
    }

    void convert_steps(const Json& steps);
    // The closing lines and warnings; the script text.
    std::string finish();

    std::vector<std::string> lines;
    std::vector<std::string> warnings;
    std::vector<TypedValue> typed_values;
    std::uint32_t dropped_passwords = 0;
    std::vector<std::string> upload_files;  // first-seen order, no duplicates
    std::string current_page;               // empty: "main"
    std::map<std::string, std::uint32_t> step_names;
    bool warned_before_navigation = false;
    std::set<std::string> hosts;
    std::optional<std::string> start_url;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> viewport;

private:
    void warn(std::size_t n, std::string_view text) {
        warnings.push_back("step " + std::to_string(n) + ": " + std::string(text));
    }
    void add_host(std::string_view url) {
        if (auto host = url_host(url)) hosts.insert(std::move(*host));
    }

    // Converts the step at `index`; returns how many steps it took.
    std::size_t convert_step(const Json& steps, std::size_t index);
    void track_page(std::size_t n, const Json& step);
    void selector_step(std::size_t n, const Json& step, std::string_view type,
                       const std::optional<NavigationAssertion>& assertion);
    void change_action(std::size_t n, const Json& step, const std::string& sel);
    void wait_for_element_action(std::size_t n, const Json& step, const std::string& sel);

    void begin_script_step(const std::string& label);
    void follow_asserted_navigation(const std::optional<NavigationAssertion>& assertion);
    void note_unconverted_step(std::size_t n, const Json& step, std::string_view reason);
};

// Page URLs may carry a user name and password ("https://bob:pw@host/"),
// which the script and the notes would otherwise copy: the step's `url`,
// `target` and asserted navigation URLs lose them. True when one was dropped.
bool drop_url_passwords(Json& step) {
    bool dropped = false;
    auto clean = [&](Json& holder, std::string_view key) {
        auto text = json::string_member(holder, key);
        if (!text) return;
        if (auto cleaned = url_without_password(*text)) {
            holder[std::string(key)] = std::move(*cleaned);
            dropped = true;
        }
    };
    if (!step.is_object()) return false;
    clean(step, "url");
    clean(step, "target");
    if (auto events = step.find("assertedEvents"); events != step.end() && events->is_array()) {
        for (Json& event : *events)
            if (event.is_object()) clean(event, "url");
    }
    return dropped;
}

void ScriptBuilder::convert_steps(const Json& recorded) {
    Json steps = recorded;
    std::vector<bool> had_password(steps.size());
    for (std::size_t index = 0; index < steps.size(); ++index) had_password[index] = drop_url_passwords(steps[index]);
    for (std::size_t index = 0; index < steps.size();) {
        const std::size_t taken = convert_step(steps, index);
        for (std::size_t k = index; k < index + taken; ++k) {
            if (!had_password[k]) continue;
            ++dropped_passwords;
            warn(k + 1, "the password of a recorded URL was dropped with its user name; give the credentials "
                        "with spec.browser.httpAuth");
        }
        index += taken;
    }
}

std::size_t ScriptBuilder::convert_step(const Json& steps, std::size_t index) {
    const Json& step = steps[index];
    const std::size_t n = index + 1;
    const std::string_view type = text_member(step, "type");

    const std::optional<NavigationAssertion> assertion = read_navigation_assertion(step);
    if (auto url = json::string_member(step, "url")) add_host(*url);
    if (assertion && assertion->url) add_host(*assertion->url);

    if (type != "setViewport" && !(type == "navigate" && !start_url)) track_page(n, step);

    if (type == "navigate") {
        auto url = json::string_member(step, "url");
        if (!url) {
            note_unconverted_step(n, step, "navigate without url");
            return 1;
        }
        const std::string label = page_label(assertion ? assertion->title : std::nullopt, *url);
        if (!start_url) {
            start_url = std::string(*url);
            begin_script_step(label);
        } else {
            begin_script_step(label);
            lines.push_back("app.navigate(" + js(*url) + ");");
        }
        return 1;
    }
    if (type == "setViewport") {
        auto width = positive_integer(step, "width");
        auto height = positive_integer(step, "height");
        if (!width || !height) {
            note_unconverted_step(n, step, "viewport without size");
        } else {
            viewport = {*width, *height};
        }
        return 1;
    }
    if (type == "keyDown") {
        const std::string_view key = text_member(step, "key");
        const Json* next = index + 1 < steps.size() ? &steps[index + 1] : nullptr;
        if (key.empty() || next == nullptr || text_member(*next, "type") != "keyUp" ||
            json::string_member(*next, "key") != key) {
            note_unconverted_step(n, step, "keyDown without a matching keyUp");
            return 1;
        }
        lines.push_back("app.press(" + js(key) + ");");
        const std::optional<NavigationAssertion> used = assertion ? assertion : read_navigation_assertion(*next);
        if (used && used->url) add_host(*used->url);
        follow_asserted_navigation(used);
        return 2;
    }
    if (type == "click" || type == "doubleClick" || type == "hover" || type == "change" || type == "waitForElement") {
        selector_step(n, step, type, assertion);
        return 1;
    }
    note_unconverted_step(n, step, std::string(type.empty() ? "this step" : type) + " is not converted");
    return 1;
}

void ScriptBuilder::track_page(std::size_t n, const Json& step) {
    std::string page(text_member(step, "target"));
    if (page.empty()) page = "main";
    if (page == (current_page.empty() ? "main" : current_page)) return;
    current_page = page;
    if (page == "main") {
        lines.emplace_back("app.waitFor({ page: 0 });");
        return;
    }
    const std::string description = page_description(page);
    lines.push_back(comment(std::string(kTodo) + "the next steps ran in " + js(description) +
                            ", taken as a popup or new tab; if it is a frame of the page, delete this line and the "
                            "app.waitFor({ page: 0 }) after them"));
    lines.push_back("app.waitFor({ page: " + js(description) + " });");
    warn(n, "runs in " + description +
                ", imported as another page (a popup or tab); a cross-origin frame of the page is recorded alike and "
                "needs no page wait");
    add_host(page);
}

void ScriptBuilder::selector_step(std::size_t n, const Json& step, std::string_view type,
                                  const std::optional<NavigationAssertion>& assertion) {
    std::vector<SelectorCandidate> candidates = step_selector_candidates(step);
    if (candidates.empty()) {
        note_unconverted_step(n, step, "no selector");
        return;
    }
    const SelectorCandidate& chosen = candidates.front();
    const std::string sel = chosen.selector.fmt_display();
    if (candidates.size() > 1) {
        std::vector<std::string> others;
        for (std::size_t i = 1; i < candidates.size(); ++i) others.push_back(candidates[i].display);
        lines.push_back(comment("// alternatives: " + join(others, " | ")));
    }
    if (chosen.preference >= 3) warn(n, "only an XPath or pierce selector (" + sel + "); prefer a role and name");
    if (!start_url && !warned_before_navigation) {
        warn(n, "input before the first navigation");
        warned_before_navigation = true;
    }
    const Json* frame = json::array_member(step, "frame");
    const bool structural = std::holds_alternative<CssSelector>(chosen.selector.value) ||
                            std::holds_alternative<XPathSelector>(chosen.selector.value) ||
                            std::holds_alternative<PierceSelector>(chosen.selector.value);
    if (frame != nullptr && !frame->empty() && structural) {
        std::vector<std::string> entries;
        for (const Json& entry : *frame) entries.push_back(step_json_text(entry));
        const std::string path = join(entries, ", ");
        lines.push_back(comment(std::string(kTodo) + "in frame [" + path +
                                "]; add frame: \"<its title, name or URL>\" to the selector when it also matches "
                                "outside"));
        warn(n, "in frame [" + path + "] with a CSS, XPath or pierce selector: narrow it with frame");
    }

    if (type == "click") {
        lines.push_back("app.click(" + sel + ");");
    } else if (type == "doubleClick") {
        lines.push_back("app.click(" + sel + ", { count: 2 });");
    } else if (type == "hover") {
        lines.push_back("app.hover(" + sel + ");");
    } else if (type == "change") {
        change_action(n, step, sel);
    } else {
        wait_for_element_action(n, step, sel);
    }
    follow_asserted_navigation(assertion);
}

void ScriptBuilder::change_action(std::size_t n, const Json& step, const std::string& sel) {
    const std::string_view value = text_member(step, "value");
    if (is_file_input(step)) {
        std::optional<std::string> file = upload_file_name(value);
        if (!file) {
            note_unconverted_step(n, step, "a file input without a file name");
            return;
        }
        lines.push_back(comment(std::string(kTodo) + "add " + js(*file) + " to spec.files (as text or base64)"));
        lines.push_back("app.upload(" + sel + ", " + js(*file) + ");");
        warn(n, "uploads " + *file + ": add the file to spec.files");
        if (std::find(upload_files.begin(), upload_files.end(), *file) == upload_files.end())
            upload_files.push_back(*file);
    } else if (is_select_element(step)) {
        lines.push_back("app.select(" + sel + ", " + js(value) + ");");
    } else if (is_password_field(step)) {
        ++dropped_passwords;
        lines.push_back(std::string(kTodo) +
                        "the recorded password was dropped; name its Secret in spec.secrets: password = { secretRef "
                        "= \"…\" }");
        lines.push_back("app.fill(" + sel + ", app.secret(\"password\"));");
        warn(n, "password value dropped; the script fills app.secret(\"password\")");
    } else {
        lines.push_back("app.fill(" + sel + ", " + js(value) + ");");
        typed_values.push_back({static_cast<std::uint32_t>(lines.size()), sel, utf8::count_scalars(value)});
    }
}

void ScriptBuilder::wait_for_element_action(std::size_t n, const Json& step, const std::string& sel) {
    std::vector<std::string> conditions;
    for (std::string_view key : {"operator", "count", "attributes", "properties"})
        if (json::member(step, key) != nullptr) conditions.emplace_back(key);
    const Json* visible = json::member(step, "visible");
    if (visible != nullptr && visible->is_boolean() && !visible->get<bool>()) {
        lines.push_back("app.waitFor(" + sel + ", { state: \"hidden\" });");
    } else {
        lines.push_back("app.waitFor(" + sel + ");");
    }
    if (!conditions.empty()) {
        const std::string list = join(conditions, ", ");
        lines.push_back(std::string(kTodo) + "conditions not converted: " + list);
        warn(n, "waitForElement conditions not converted (" + list + ")");
    }
}

void ScriptBuilder::begin_script_step(const std::string& label) {
    const std::uint32_t used = step_names[label]++;
    const std::string name = used == 0 ? label : label + " (" + std::to_string(used + 1) + ")";
    lines.emplace_back();
    lines.push_back("app.step(" + js(name) + ");");
}

void ScriptBuilder::follow_asserted_navigation(const std::optional<NavigationAssertion>& assertion) {
    if (!assertion) return;
    begin_script_step(page_label(assertion->title, assertion->url.value_or("page")));
    if (assertion->url) lines.push_back("app.waitFor({ url: " + js(*assertion->url) + " });");
}

void ScriptBuilder::note_unconverted_step(std::size_t n, const Json& step, std::string_view reason) {
    // A password field keeps its value out of the note as well.
    if (is_password_field(step) && json::member(step, "value") != nullptr) {
        Json shown = step;
        shown["value"] = "…";
        ++dropped_passwords;
        lines.push_back(comment(std::string(kTodo) + step_json_text(shown)));
    } else {
        lines.push_back(comment(std::string(kTodo) + step_json_text(step)));
    }
    warn(n, reason);
}

std::string ScriptBuilder::finish() {
    lines.push_back(std::string(kTodo) +
                    "recordings contain no assertions; name the main heading and assert what this test proves");
    lines.emplace_back("app.waitFor({ role: \"heading\" });");
    warnings.emplace_back(
        "the recording has no assertions: a waitFor on the last page's main heading was added; name it and add "
        "assertions");
    warnings.push_back("allowHosts lists the recorded pages' hosts (" +
                       join(std::vector<std::string>(hosts.begin(), hosts.end()), ", ") +
                       "): add the hosts their scripts, styles and APIs load from; a run lists the requests it "
                       "blocked in its output");
    std::string script;
    for (const std::string& line : lines) {
        script += line;
        script += '\n';
    }
    return script;
}

// The document as canonical TOML text, validated as the file at `path` of
// the spec tree would be.
ImportOr<std::string> write_generated_document(const std::string& path, const Json& document, SpecKind kind) {
    const std::string text = spec::write_canonical_document(document, kind, {});
    auto canonical = spec::canonicalize_spec_file(path, text);
    if (!canonical) {
        std::vector<std::string> messages;
        for (const Diagnostic& finding : canonical.diagnostics()) messages.push_back(finding.message);
        return RecordingImportError::test(join(messages, "; "));
    }
    return std::move(canonical).value();
}

}  // namespace

RecordingImportResult import_chrome_recording(const RecordingImportOptions& options, const Json& recording) {
    if (!is_valid_object_name(SpecKind::Test, options.name))
        return RecordingImportError::test("invalid test name " + quoted(options.name));
    if (options.selector && !options.interval)
        return RecordingImportError::test("the selector is the monitor's; give an interval too");
    const Json* steps = json::array_member(recording, "steps");
    if (steps == nullptr) return RecordingImportError::recording("no steps");

    const std::string_view title = text_member(recording, "title");
    ScriptBuilder builder(title);
    builder.convert_steps(*steps);
    if (!builder.start_url) return RecordingImportError::recording("the recording has no navigate step");
    const std::string script = builder.finish();

    ImportedRecording imported;
    Json metadata = {{"name", options.name}, {"owner", options.owner}};
    if (!title.empty()) metadata["description"] = "Imported from Chrome Recorder: " + std::string(title);
    Json browser = {{"startUrl", *builder.start_url},
                    {"allowHosts", Json(std::vector<std::string>(builder.hosts.begin(), builder.hosts.end()))}};
    if (builder.viewport)
        browser["viewport"] = {{"width", builder.viewport->first}, {"height", builder.viewport->second}};
    const Json test = {
        {"apiVersion", "v1"},
        {"kind", "Test"},
        {"metadata", std::move(metadata)},
        {"spec", {{"timeout", "30s"}, {"browser", std::move(browser)}, {"script", script}}},
    };
    imported.test_path = "tests/" + options.name + ".toml";
    auto test_text = write_generated_document(imported.test_path, test, SpecKind::Test);
    if (!test_text) return test_text.error();
    imported.test_text = std::move(test_text).value();

    if (options.interval) {
        Json selector;
        if (options.selector) {
            selector = *options.selector;
        } else {
            builder.warnings.emplace_back(
                "the monitor's selector defaults to matchLabels role=synthetic-runner: adjust it to the runners that "
                "should run the test");
            selector = {{"matchLabels", {{"role", "synthetic-runner"}}}};
        }
        const Json monitor = {
            {"apiVersion", "v1"},
            {"kind", "Monitor"},
            {"metadata", {{"name", options.name}, {"owner", options.owner}}},
            {"spec", {{"test", options.name}, {"interval", *options.interval}, {"selector", std::move(selector)}}},
        };
        GeneratedDocument document{"monitors/" + options.name + ".toml", {}};
        auto monitor_text = write_generated_document(document.path, monitor, SpecKind::Monitor);
        if (!monitor_text) return monitor_text.error();
        document.text = std::move(monitor_text).value();
        imported.monitor = std::move(document);
    }

    ScriptCheckOptions check;
    check.files = builder.upload_files;
    check.kind = TestKind::BrowserTest;
    for (std::string& message : check_test_script_messages(script, check))
        builder.warnings.push_back("script check: " + message);

    imported.warnings = std::move(builder.warnings);
    imported.typed_values = std::move(builder.typed_values);
    imported.dropped_passwords = builder.dropped_passwords;
    return imported;
}

std::vector<std::string> recording_import_warnings(const ImportedRecording& imported, bool owner_given) {
    std::vector<std::string> warnings;
    if (!owner_given)
        warnings.push_back("metadata.owner is " + std::string(kDefaultRecordingOwner) + ": set the owning team");
    warnings.insert(warnings.end(), imported.warnings.begin(), imported.warnings.end());
    for (const TypedValue& value : imported.typed_values)
        warnings.push_back("line " + std::to_string(value.line) + ": typed value (" + std::to_string(value.length) +
                           " characters) for " + value.selector + " is a literal in the spec");
    return warnings;
}

}  // namespace wm::runner
