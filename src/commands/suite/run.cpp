// `suite run`: starts a suite run and, unless --no-wait, follows it to its
// end by long poll, with the live case table and the waiting notes while it
// runs, then saves the result files and prints the final report. The exit
// code tells how the run ended; a timeout or a Ctrl-C leaves the run going
// on the server and names the commands that show or cancel it.

#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "wm/api/http_client.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/commands/suite.hpp"
#include "wm/commands/suite_run_progress.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/suite_views.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kSuiteRunsPath = "/api/v1/suite-runs";

// How a followed run ended, beside 0 (passed) and kExitTimeout.
constexpr int kExitRunFailed = 4;
constexpr int kExitRunOtherResult = 5;
constexpr int kExitRunCancelled = 6;
constexpr int kExitInterrupted = 130;

// A poll asks the server to hold its answer this long: short enough for a
// live table to move, long enough not to ask in vain otherwise.
constexpr std::chrono::seconds kLivePollWait{5};
constexpr std::chrono::seconds kPollWait{60};

// One line of text that may hold server text, to standard error.
void note(const output::OutputContext& out, std::string_view line) { out.eprintln(output::visible_text(line)); }

// A change set as the change-set commands print it ("CS-7") or bare ("7").
std::string change_set_number(std::string_view text) {
    while (text.starts_with("CS-")) text.remove_prefix(3);
    return std::string(text);
}

// The working copy's changed test files, overlaid on the head revision.
Json working_copy_source(const Call& call) {
    const output::OutputContext& out = call.out();
    const FilesOverlay overlay = collect_working_copy_files(out.cwd, out);
    const std::int64_t head = fetch_latest_revision(api_client(call), call.interrupt()).or_throw();
    if (overlay.base_revision < head) {
        out.eprintln("note: the files are overlaid on the head r" + std::to_string(head) + "; the working copy is at r" +
                     std::to_string(overlay.base_revision) + " (wendlectl rebase)");
    }
    Json files = Json::array();
    for (const auto& [path, content] : overlay.files) {
        Json file = Json::object();
        file["path"] = path;
        file["content"] = content;
        files.push_back(std::move(file));
    }
    Json source = Json::object();
    source["files"] = std::move(files);
    return source;
}

// The body of POST /api/v1/suite-runs. Every local check comes before the
// working copy's request, so a mistake sends nothing.
Json start_body(const Call& call, const SuiteRunArgs& args) {
    Json body = Json::object();
    std::optional<Json> params;
    if (!args.params.empty()) {
        params = Json::object();
        for (const auto& [key, value] : parse_key_value_args(args.params)) (*params)[key] = value;
    }
    if (args.name) {
        body["suite"] = *args.name;
    } else {
        body["tests"] = args.tests;
    }
    if (args.revision) {
        body["source"] = Json::object({{"revision", *args.revision}});
    } else if (args.change_set) {
        body["source"] = Json::object({{"change_set", change_set_number(*args.change_set)}});
    } else if (args.files) {
        body["source"] = working_copy_source(call);
    }
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"runner", &args.runner},           {"ref", &args.label},
        {"idempotency_key", &args.idempotency_key}, {"queue_timeout", &args.queue_timeout},
        {"environment", &args.environment}, {"evidence", &args.evidence},
    };
    for (const auto& [key, value] : texts) {
        if (*value) body[key] = **value;
    }
    if (params) body["params"] = std::move(*params);
    if (args.retries) body["retries"] = static_cast<std::uint64_t>(*args.retries);
    if (args.max_parallel) body["max_parallel"] = static_cast<std::uint64_t>(*args.max_parallel);
    if (args.fail_fast) body["fail_fast"] = true;
    if (args.no_fail_fast) body["fail_fast"] = false;
    return body;
}

// The run's case count as a whole number, 0 when it is missing, negative or
// not whole.
std::uint64_t case_count(const Json& run) {
    const Json* counts = json::object_member(run, "counts");
    if (counts == nullptr) return 0;
    if (auto n = json::u64_member(*counts, "cases")) return *n;
    if (auto n = json::f64_member(*counts, "cases"); n && *n >= 0 && *n < 18446744073709551616.0 && std::floor(*n) == *n) {
        return static_cast<std::uint64_t>(*n);
    }
    return 0;
}

int exit_code_of_result(const Json& run) {
    auto result = json::string_member(run, "result");
    if (!result) return kExitTimeout;
    if (*result == "passed") return kExitSuccess;
    if (*result == "failed") return kExitRunFailed;
    if (*result == "cancelled") return kExitRunCancelled;
    return kExitRunOtherResult;
}

std::chrono::nanoseconds duration_of(const Duration& d) {
    return std::chrono::seconds(d.seconds) + std::chrono::nanoseconds(d.nanos);
}

// The two commands that look at a run that goes on, or cancel it.
void print_follow_up_commands(const output::OutputContext& out, const std::string& id) {
    note(out, "  wendlectl suite run-show " + id);
    note(out, "  wendlectl suite cancel " + id);
}

enum class FollowEnd { Finished, TimedOut, Interrupted };

}  // namespace

int run_suite_run_command(Call& call, const SuiteRunArgs& args) {
    const output::OutputContext& out = call.out();
    std::optional<std::chrono::nanoseconds> timeout;
    if (args.timeout) timeout = duration_of(parse_duration_option("--timeout", *args.timeout).or_throw());

    // Start.
    Interrupt& interrupt = call.interrupt();
    const Json body = start_body(call, args);
    api::ApiResponse started = api::send_checked(
        api_client(call), api::ApiRequest(api::ApiMethod::POST, std::string(kSuiteRunsPath)).with_json_body(body),
        interrupt);
    Json run = api::answer_json(started, api::ApiMethod::POST, kSuiteRunsPath, api::TextAnswer::Refuse);
    const std::string id = output::json_field_text(run, "id");
    // 200 rather than 201: the idempotency key named a run started before.
    if (started.status == 200) note(out, "the idempotency key started suite run " + id + " before; following it");
    if (out.no_wait) {
        output::print_suite_run_started(out, run, id);
        return kExitSuccess;
    }

    // Follow.
    const bool interactive = out.stdout_is_terminal && !out.json;
    const bool has_deadline = timeout.has_value();
    const Clock::time_point deadline = Clock::now() + timeout.value_or(std::chrono::nanoseconds::zero());
    const std::string run_path =
        std::string(kSuiteRunsPath) + "/" + object_segment(id, "suite run id", SegmentSource::Server);
    if (interactive) {
        note(out, "suite run " + id + ": " + std::to_string(case_count(run)) + " case(s), waiting");
        if (std::optional<std::string> server = api_client(call).server_url()) {
            while (!server->empty() && server->back() == '/') server->pop_back();
            note(out, "follow it at " + *server + "/testing/suite-runs/" + id);
        }
    }
    LiveCaseTable table{live_case_table_widths(run), {}};
    std::set<std::string> noted;

    FollowEnd end = FollowEnd::Finished;
    {
        // Ctrl-C ends the following, never the run: polls sent meanwhile stop
        // at once (the request layer aborts them).
        Interrupt::Watch watch = interrupt.watch();
        for (;;) {
            if (interactive) {
                out.write_str(render_live_case_progress(run, table.printed, table.widths));
                try {
                    out.stdout_writer->flush();
                } catch (const Error&) {
                    // A failed flush shows at the next write.
                }
            }
            if (!out.json) {
                for (const std::string& line : suite_run_waiting_notes(run, noted)) out.eprintln(line);
            }
            if (json::string_member(run, "state") == "finished") break;
            std::chrono::nanoseconds wait = interactive ? kLivePollWait : kPollWait;
            if (has_deadline) {
                const auto left = deadline - Clock::now();
                if (left <= Clock::duration::zero()) {
                    end = FollowEnd::TimedOut;
                    break;
                }
                wait = std::min(wait, std::chrono::duration_cast<std::chrono::nanoseconds>(left));
            }
            if (watch.fired()) {
                end = FollowEnd::Interrupted;
                break;
            }
            const auto seconds = std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(wait).count());
            try {
                Json next = call.get_json(run_path + "?wait=" + std::to_string(seconds) + "s");
                run = std::move(next);
            } catch (const Error& failure) {
                if (!api::is_interrupted(failure)) throw;
                end = FollowEnd::Interrupted;
                break;
            }
            // A Ctrl-C wins over an answer that came with it.
            if (watch.fired()) {
                end = FollowEnd::Interrupted;
                break;
            }
        }
    }

    if (end == FollowEnd::Interrupted) {
        note(out, "interrupted; suite run " + id + " goes on:");
        print_follow_up_commands(out, id);
        return kExitInterrupted;
    }
    if (end == FollowEnd::TimedOut && args.cancel_on_timeout) {
        run = call.post_json(run_path + "/cancel", Json::object());
        note(out, "cancelled suite run " + id + " at the timeout");
    }
    const SuiteRunFiles files = fetch_suite_run_files(call, run, args.junit, args.report, args.out);
    print_suite_run_result(out, run, interactive, files);
    if (end == FollowEnd::Finished) return exit_code_of_result(run);
    note(out, "suite run " + id + " still " + output::json_field_text(run, "state") + " after " + *args.timeout +
                  "; it goes on:");
    print_follow_up_commands(out, id);
    return kExitTimeout;
}

}  // namespace wm::commands
