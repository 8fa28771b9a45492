// The files a suite run leaves on disk when asked: its JUnit XML, its HTML
// audit report and the evidence of its failed tries, all made by the server
// and saved unchanged, and the final report that names them.
//
// Evidence lands in {dir}/{test}/[case-{n}/][try-{n}/]. The test name comes
// from the server, so only a valid Test name becomes a directory; anything
// else is stored under "case", and nothing is written outside the directory
// the user gave. Cases that would share a directory (variants of one test,
// its setup and teardown phases) each get their own "case-{n}" below it.

#include <map>

#include "workcopy/tree_files.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/commands/run_evidence.hpp"
#include "wm/commands/suite.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/core/names.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/rows.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/suite_views.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace fs = std::filesystem;

namespace {

// The directory name of a case's test.
std::string test_directory_name(const Json& suite_case) {
    auto test = json::string_member(suite_case, "test");
    if (test && is_valid_object_name(SpecKind::Test, *test)) return std::string(*test);
    return "case";
}

Json path_texts(const std::vector<fs::path>& paths) {
    Json texts = Json::array();
    for (const fs::path& path : paths) texts.push_back(display_path(path));
    return texts;
}

}  // namespace

fs::path EvidenceTarget::relative_dir() const {
    fs::path dir(test);
    if (case_dir) dir /= *case_dir;
    if (try_dir) dir /= *try_dir;
    return dir;
}

std::vector<EvidenceTarget> suite_run_evidence_targets(const Json& run) {
    struct CaseTargets {
        std::size_t position;  // 1-based, in "cases"
        std::vector<EvidenceTarget> targets;
    };
    std::vector<CaseTargets> per_case;
    std::map<std::string, std::size_t> cases_per_name;
    const Json* cases = json::array_member(run, "cases");
    if (cases == nullptr) return {};
    for (std::size_t i = 0; i < cases->size(); ++i) {
        const Json& suite_case = (*cases)[i];
        std::vector<output::FailingTry> failing;
        if (const Json* tries = json::array_member(suite_case, "tries")) {
            for (const Json& earlier : *tries) {
                if (auto entry = output::failing_try_run(earlier)) failing.push_back(std::move(*entry));
            }
        }
        if (auto entry = output::failing_try_run(suite_case)) failing.push_back(std::move(*entry));
        if (failing.empty()) continue;
        const std::string name = test_directory_name(suite_case);
        CaseTargets targets{i + 1, {}};
        for (output::FailingTry& entry : failing) {
            std::optional<std::string> try_dir;
            if (failing.size() > 1) try_dir = "try-" + std::to_string(entry.number);
            targets.targets.push_back(EvidenceTarget{name, std::nullopt, std::move(try_dir), std::move(entry.test_run)});
        }
        cases_per_name[name] += 1;
        per_case.push_back(std::move(targets));
    }
    std::vector<EvidenceTarget> out;
    for (CaseTargets& entry : per_case) {
        for (EvidenceTarget& target : entry.targets) {
            if (cases_per_name[target.test] > 1) target.case_dir = "case-" + std::to_string(entry.position);
            out.push_back(std::move(target));
        }
    }
    return out;
}

fs::path write_result_file(const fs::path& base, const fs::path& path, std::string_view bytes) {
    const fs::path full = base / path;
    const fs::path parent = full.has_parent_path() ? full.parent_path() : fs::path(".");
    auto dir = tree::open_directory(parent, true);
    if (!dir) throw std::move(dir).error().wrap("creating " + display_path(parent));
    tree::TreeWriter writer(std::move(*dir), parent);
    writer.write_file(full.filename().string(), bytes).or_throw();
    return full;
}

SuiteRunFiles fetch_suite_run_files(const Call& call, const Json& run, const std::optional<fs::path>& junit,
                                    const std::optional<fs::path>& report, const std::optional<fs::path>& evidence) {
    SuiteRunFiles files;
    if (!junit && !report && !evidence) return files;
    if (!run.is_object()) throw message_error("the server's suite run is not a JSON object");
    const fs::path& base = call.out().cwd;
    const std::string run_path =
        "/api/v1/suite-runs/" + object_segment(output::json_field_text(run, "id"), "suite run id", SegmentSource::Server);
    if (junit) {
        const std::string bytes = api::api_get_bytes(api_client(call), run_path + "/junit", call.interrupt());
        files.junit = write_result_file(base, *junit, bytes);
    }
    if (report) {
        const std::string bytes = api::api_get_bytes(api_client(call), run_path + "/report", call.interrupt());
        files.report = write_result_file(base, *report, bytes);
    }
    if (evidence) {
        for (const EvidenceTarget& target : suite_run_evidence_targets(run)) {
            const Json test_run = call.get_json(
                "/api/v1/test-runs/" + object_segment(target.test_run, "test run id", SegmentSource::Server));
            for (fs::path& written : download_run_evidence(api_client(call), call.interrupt(),
                                                           base / *evidence / target.relative_dir(), target.test_run,
                                                           test_run)) {
                files.evidence.push_back(std::move(written));
            }
        }
    }
    return files;
}

Json with_written_files(const Json& run, const SuiteRunFiles& files) {
    Json shown = run;
    if (!shown.is_object()) return shown;
    if (files.junit) shown["junit_file"] = display_path(*files.junit);
    if (files.report) shown["report_file"] = display_path(*files.report);
    if (!files.evidence.empty()) shown["evidence_files"] = path_texts(files.evidence);
    return shown;
}

std::string written_files_text(const SuiteRunFiles& files) {
    std::string out;
    auto wrote = [&](const fs::path& path) { out += output::visible_text("wrote " + display_path(path)) + "\n"; };
    if (files.junit) wrote(*files.junit);
    if (files.report) wrote(*files.report);
    for (const fs::path& path : files.evidence) wrote(path);
    return out;
}

void print_suite_run_result(const output::OutputContext& out, const Json& run, bool followed_live,
                            const SuiteRunFiles& files) {
    const std::string summary = output::visible_text(output::format_suite_run_summary(run));
    if (out.json) {
        out.print_json(with_written_files(run, files));
        out.eprintln(summary);
        return;
    }
    std::string text;
    if (!followed_live) text += output::render_suite_cases_table(run);
    const Json* excluded = json::member(run, "excluded");
    text += output::format_excluded_tests(excluded == nullptr ? Json() : *excluded);
    text += written_files_text(files);
    if (std::string comparison = output::format_suite_run_comparison(run); !comparison.empty()) {
        text += output::visible_text(comparison) + "\n";
    }
    text += summary + "\n";
    out.write_str(text);
}

}  // namespace wm::commands
