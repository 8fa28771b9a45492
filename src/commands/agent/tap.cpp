// `agent tap`: asks the server to start a tap on the agent, then reads the
// sampled events page by page and prints each as one JSON line until the
// server reports the tap finished. The server measures the tap's length and
// size; the client adds no limit of its own.

#include <chrono>
#include <cstdint>

#include "agent/agent_args.hpp"
#include "agent/agent_frame.hpp"
#include "wm/api/request.hpp"
#include "wm/core/error.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {

namespace {

Json tap_start_body(const AgentCommand::Tap& tap) {
    Json body = Json::object();
    body["inputs"] = tap.inputs;
    body["interval_ms"] = tap.interval_ms;
    body["limit"] = tap.limit;
    body["max_events"] = tap.max_events ? Json(*tap.max_events) : Json(nullptr);
    body["outputs"] = tap.outputs;
    body["seconds"] = tap.seconds;
    return body;
}

const Json& member_or_null(const Json& value, std::string_view key) {
    static const Json null;
    const Json* m = json::member(value, key);
    return m == nullptr ? null : *m;
}

// One compact line per entry: the entry's "event" under --output json (the
// event with what the server says of it), otherwise the sampled event inside
// it. JSON escapes every control character, so no line can drive a terminal.
std::string page_lines(const Json& events, bool json_mode) {
    std::string lines;
    for (const Json& entry : events) {
        const Json& event = member_or_null(entry, "event");
        json::append_compact(lines, json_mode ? event : member_or_null(event, "event"));
        lines += '\n';
    }
    return lines;
}

}  // namespace

int run_tap(Call& call) {
    const AgentCommand::Tap tap = agent_args::read_tap(call.args());
    ResolvedAgent agent = resolve_agent(call, tap.agent);
    const std::string taps_path = agent.path + "/taps";
    const Json started = call.post_json(taps_path, tap_start_body(tap));
    const std::string page_path =
        taps_path + "/" + api::encode_path_segment(json::string_member(started, "id").value_or("")) + "?after=";

    std::int64_t cursor = 0;
    for (;;) {
        const Json page = call.get_json(page_path + std::to_string(cursor));
        const Json* events = json::array_member(page, "events");
        const bool had_events = events != nullptr && !events->empty();
        // A page at a time, written as it comes (a pipe sees it at once).
        if (had_events) call.out().write_str(page_lines(*events, call.out().json));

        const std::int64_t previous = cursor;
        if (auto next = json::i64_member(page, "next")) cursor = *next;

        const std::optional<std::string_view> state = json::string_member(page, "state");
        if (state == "done") {
            // Drained: an empty page, or a page that does not move the cursor
            // on (asking again would print the same events for ever).
            if (!had_events || cursor <= previous) return kExitSuccess;
            continue;
        }
        if (state == "running" || state == "queued") {
            if (!call.interrupt().sleep_for(std::chrono::seconds(1))) throw Error("interrupted");
            continue;
        }
        throw Error("tap " + std::string(state.value_or("?")) + ": " +
                    std::string(json::string_member(page, "error").value_or("the tap did not run")));
    }
}

}  // namespace wm::commands
