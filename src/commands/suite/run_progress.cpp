#include "wm/commands/suite_run_progress.hpp"

#include <algorithm>
#include <map>

#include "wm/commands/command_errors.hpp"
#include "wm/commands/waiting_groups.hpp"
#include "wm/core/json.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/suite_views.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace {

constexpr std::size_t kTestColumn = 0;
constexpr std::size_t kResultColumn = 1;
constexpr std::size_t kTryColumn = 2;
constexpr std::size_t kMinResultWidth = 14;
constexpr std::size_t kMinTryWidth = 3;

// "{label}#{the entry's try as JSON}", "null" for an entry without one.
std::string printed_key(const std::string& label, const Json& entry) {
    const Json* number = json::member(entry, "try");
    return label + "#" + (number != nullptr ? json::to_compact(*number) : std::string("null"));
}

// Why the case waits, as a key that changes whenever the note should be
// shown again; nothing when the case gives no note this poll.
std::optional<std::string> waiting_key(const Json& suite_case, const Json& waiting, std::string_view reason) {
    if (reason == "hook") return "hook:" + output::json_field_text(waiting, "message");
    if (reason == "runners") {
        std::string key = "runners:";
        if (const Json* runners = json::array_member(waiting, "runners")) {
            bool first = true;
            for (const Json& entry : *runners) {
                if (json::string_member(entry, "state") == "ready") return std::nullopt;
                if (!first) key += ',';
                first = false;
                key += output::json_field_text(entry, "/runner/name") + "=" + output::json_field_text(entry, "state");
            }
        }
        return key;
    }
    if (reason == "claimed") {
        const Json* note = json::member(suite_case, "runner_note");
        if (note == nullptr || note->is_null()) return std::nullopt;
        return "claimed:" + output::json_value_text(*note);
    }
    return std::string(reason);
}

}  // namespace

std::vector<std::size_t> live_case_table_widths(const Json& run) {
    const std::vector<std::string> headers = output::suite_case_table_headers(run);
    std::vector<std::size_t> widths;
    widths.reserve(headers.size());
    for (const std::string& header : headers) widths.push_back(output::visible_width(header));
    if (widths.size() <= kResultColumn) return widths;
    if (const Json* cases = json::array_member(run, "cases")) {
        for (const Json& suite_case : *cases) {
            widths[kTestColumn] =
                std::max(widths[kTestColumn], output::visible_width(output::suite_case_label(suite_case)));
        }
    }
    widths[kResultColumn] = std::max(widths[kResultColumn], kMinResultWidth);
    if (widths.size() > kTryColumn && headers[kTryColumn] == "TRY") {
        // The try text of an entry without a number ends in the run's last
        // try ("1 of 3"); the widest try text is that number twice.
        const std::string first = output::suite_try_text(Json::object(), run);
        const std::string last = first.substr(first.find(" of ") + 4);
        widths[kTryColumn] = std::max({widths[kTryColumn], kMinTryWidth, output::visible_width(last + " of " + last)});
    }
    return widths;
}

std::string format_fixed_width_row(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
    std::string line;
    output::write_table_line(widths, cells, line);
    return line;
}

void live_case_table_header(const Json& run, const std::vector<std::size_t>& widths, std::set<std::string>& printed,
                            std::string& out) {
    if (!printed.insert("header").second) return;
    out += format_fixed_width_row(output::suite_case_table_headers(run), widths);
}

std::string render_live_case_progress(const Json& run, std::set<std::string>& printed,
                                      const std::vector<std::size_t>& widths) {
    std::string out;
    const Json* cases = json::array_member(run, "cases");
    if (cases == nullptr) return out;
    for (const Json& suite_case : *cases) {
        const std::string label = output::suite_case_label(suite_case);
        if (const Json* tries = json::array_member(suite_case, "tries")) {
            for (const Json& entry : *tries) {
                if (!printed.insert(printed_key(label, entry)).second) continue;
                live_case_table_header(run, widths, printed, out);
                std::string line = label + " " + output::suite_run_status_text(entry) + " (try " +
                                   output::suite_try_text(entry, run) + "), retrying";
                if (auto message = json::string_member(entry, "message")) {
                    line += ": ";
                    line += *message;
                }
                output::append_visible_text(out, line);
                out += '\n';
            }
        }
        if (json::string_member(suite_case, "state") != "finished") continue;
        if (!printed.insert(printed_key(label, suite_case)).second) continue;
        live_case_table_header(run, widths, printed, out);
        out += format_fixed_width_row(
            output::suite_case_row(label, suite_case, output::suite_case_status_text(suite_case), run), widths);
    }
    return out;
}

std::vector<std::string> suite_run_waiting_notes(const Json& run, std::set<std::string>& printed) {
    std::vector<WaitingCaseGroup> groups;
    std::map<std::string, std::size_t> group_of_key;
    if (const Json* cases = json::array_member(run, "cases")) {
        for (const Json& suite_case : *cases) {
            const Json* waiting = json::object_member(suite_case, "waiting");
            if (waiting == nullptr) continue;
            auto reason = json::string_member(*waiting, "reason");
            if (!reason) continue;
            std::optional<std::string> key = waiting_key(suite_case, *waiting, *reason);
            if (!key || printed.contains(*key)) continue;
            auto [at, added] = group_of_key.emplace(*key, groups.size());
            if (added) groups.push_back({*key, output::json_field_text(*waiting, "message"), {}});
            groups[at->second].case_texts.push_back(output::suite_case_label(suite_case));
        }
    }
    std::vector<std::string> notes = waiting_group_texts(std::move(groups), printed);
    for (std::string& note : notes) note = output::visible_text(note);
    return notes;
}

Expected<Duration> parse_duration_option(std::string_view option, std::string_view text) {
    Result<Duration> parsed = parse_duration(text);
    if (!parsed) return duration_arg_error(option, text, parsed.error());
    return *parsed;
}

}  // namespace wm::commands
