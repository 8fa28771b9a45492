// Which tests a suite run concerns, worked out locally: the Test files a
// Suite of the head revision selects, and the working-copy files that
// `suite run --files` sends.

#include <algorithm>
#include <map>
#include <set>

#include "wm/commands/message_error.hpp"
#include "wm/commands/suite.hpp"
#include "wm/commands/suite_selection.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"
#include "wm/spec/test_settings.hpp"
#include "wm/spec/validate.hpp"
#include "wm/spec/value_forms.hpp"

namespace wm::commands {

namespace {

// The directories whose files a run from the working copy sends even when
// they do not validate.
bool in_test_directory(std::string_view path) {
    for (std::string_view dir : {"tests/", "test-modules/", "suites/", "environments/"}) {
        if (path.starts_with(dir)) return true;
    }
    return false;
}

std::string selector_text(const LabelSelector& selector) { return output::json_value_text(selector.to_json_value()); }

// The labels of a Test file item: those of its document when its content
// validates, else none.
LabelMap test_item_labels(const Json& item) {
    auto content = json::string_member(item, "content");
    if (!content) return {};
    const std::string path(json::string_member(item, "path").value_or("tests/x.toml"));
    auto validated = spec::validate_spec_file(path, *content);
    if (!validated) return {};
    return validated->document.metadata.labels;
}

}  // namespace

// --- Suites of the head revision ----------------------------------------------

SuiteTestSelection resolve_suite_tests(const spec::Suite& suite, const Json& tests) {
    TestLabelCache cache;
    return resolve_suite_tests(suite, tests, cache);
}

SuiteTestSelection resolve_suite_tests(const spec::Suite& suite, const Json& tests, TestLabelCache& cache) {
    static const Json no_items = Json::array();
    const Json* listed = json::array_member(tests, "items");
    const Json& items = listed == nullptr ? no_items : *listed;

    std::map<std::string, SuiteTestEntry> entries;
    SuiteTestSelection selection;
    for (const std::string& pattern : suite.tests) {
        bool matched = false;
        for (const Json& item : items) {
            const std::string name(json::string_member(item, "name").value_or(""));
            if (!spec::wildcard_match(pattern, name)) continue;
            matched = true;
            entries.try_emplace(name, SuiteTestEntry{item, pattern});
        }
        if (!matched) selection.unmatched.push_back(pattern);
    }
    if (suite.test_selector) {
        const std::string reason = "testSelector(" + selector_text(*suite.test_selector) + ")";
        cache.labels.resize(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Json& item = items[i];
            const std::string name(json::string_member(item, "name").value_or(""));
            if (entries.contains(name)) continue;
            if (!cache.labels[i]) cache.labels[i] = test_item_labels(item);
            if (suite.test_selector->matches(*cache.labels[i])) entries.try_emplace(name, SuiteTestEntry{item, reason});
        }
    }
    for (auto& [name, entry] : entries) selection.entries.push_back(std::move(entry));
    return selection;
}

std::optional<spec::Suite> parse_spec_file_item(const Json& item) {
    auto path = json::string_member(item, "path");
    auto content = json::string_member(item, "content");
    if (!path || !content) return std::nullopt;
    auto validated = spec::validate_spec_file(*path, *content);
    if (!validated) return std::nullopt;
    if (const auto* suite = std::get_if<spec::Suite>(&validated->document.body)) return *suite;
    return std::nullopt;
}

std::string describe_suite_tests(const spec::Suite& suite) {
    std::vector<std::string> parts = suite.tests;
    if (suite.test_selector) parts.push_back("selector(" + selector_text(*suite.test_selector) + ")");
    if (parts.empty()) return "-";
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += ',';
        text += parts[i];
    }
    return text;
}

std::string describe_suite_selector(const spec::Suite& suite) {
    if (!suite.selector) return "each test's own";
    return selector_text(*suite.selector);
}

// --- working-copy files -------------------------------------------------------------

FilesOverlay collect_working_copy_files(const std::filesystem::path& start, const output::OutputContext& out) {
    const WorkingCopy copy = WorkingCopy::open(start).or_throw();
    const Overlay changes = copy.changes().or_throw();

    std::map<std::string, std::string> selected;
    std::vector<std::string> deleted;
    std::map<std::string, std::pair<std::string, std::string>> secrets;  // name -> (path, content)
    std::set<std::string> referenced;
    for (const auto& [path, content] : changes) {
        if (!content) {
            if (in_test_directory(path)) deleted.push_back(path);
            continue;
        }
        auto validated = spec::validate_spec_file(path, *content);
        if (!validated) {
            if (in_test_directory(path)) selected.emplace(path, *content);
            continue;
        }
        const spec::SpecDocument& document = validated->document;
        if (const auto* test = std::get_if<spec::Test>(&document.body)) {
            for (const auto& [slot, secret] : test->secrets) {
                if (secret.secret_ref) referenced.insert(*secret.secret_ref);
            }
        } else if (const auto* environment = std::get_if<spec::Environment>(&document.body)) {
            for (const auto& [key, value] : environment->values) {
                if (auto name = spec::secret_ref_of_value(value)) referenced.insert(*name);
            }
        } else if (document.kind == SpecKind::Secret) {
            secrets.try_emplace(document.metadata.name, path, *content);
            continue;
        } else if (document.kind != SpecKind::TestModule && document.kind != SpecKind::Suite) {
            continue;
        }
        selected.emplace(path, *content);
    }
    for (const auto& [name, file] : secrets) {
        if (referenced.contains(name)) selected.insert(file);
    }

    if (selected.empty()) {
        throw message_error(
            "--files: no Test, TestModule, Suite or Environment file changed in the working copy (wendlectl status)");
    }
    if (selected.size() > kMaxSuiteRunFiles) {
        throw message_error("--files: " + std::to_string(selected.size()) + " changed files; a run takes at most " +
                            std::to_string(kMaxSuiteRunFiles));
    }
    for (const std::string& path : deleted) {
        out.eprintln(output::visible_text("note: " + path +
                                          " is deleted in the working copy; deletions are not sent, the head "
                                          "revision's file stays"));
    }
    FilesOverlay overlay{copy.base.revision, {}};
    for (auto& [path, content] : selected) overlay.files.emplace_back(path, std::move(content));
    return overlay;
}

}  // namespace wm::commands
