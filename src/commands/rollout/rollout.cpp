// `wendlectl rollout` and `releases`: one function per subcommand. Each sends
// one request (list: one per page) and hands the reply to one printer;
// `rollout wait` polls the rollout until it ends.

#include "wm/commands/rollout.hpp"

#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/error.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/rollout.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::optional<std::string>> kState{"state"};
constexpr ArgKey<std::string> kRo{"ro"};
constexpr ArgKey<AgentKind> kKind{"kind"};
constexpr ArgKey<std::optional<std::int64_t>> kTo{"to"};
constexpr ArgKey<std::optional<std::string>> kPolicy{"policy"};
constexpr ArgKey<std::optional<std::string>> kReason{"reason"};

cli::Arg ro_arg() { return kRo.arg().value_name("RO").required(); }

// rollout list [--state STATE]
void list_grammar(cli::Command& cmd) { cmd.arg(kState.arg().long_name("state").value_name("STATE")); }

int run_list(Call& call) {
    std::string path = api::path_with_query("/api/v1/rollouts", {{"state", call.arg(kState)}});
    call.print_listing(path, output::rollout_listing());
    return kExitSuccess;
}

// rollout show RO, rollout wait RO
void ro_grammar(cli::Command& cmd) { cmd.arg(ro_arg()); }

int run_show(Call& call) {
    output::print_rollout_detail(call.out(), call.get_json(rollout_api_path(call.arg(kRo))));
    return kExitSuccess;
}

// rollout start KIND [--to TO] [--policy POLICY]
void start_grammar(cli::Command& cmd) {
    cmd.arg(value_enum<AgentKind>(kKind.arg()).value_name("KIND").required());
    cmd.arg(kTo.arg()
                .long_name("to")
                .value_name("TO")
                .int_range(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())
                .allow_negative_numbers());
    cmd.arg(kPolicy.arg().long_name("policy").value_name("POLICY"));
}

int run_start(Call& call) {
    std::optional<std::int64_t> to = call.arg(kTo);
    // Without --to, the latest revision; nothing is posted when it has none.
    if (!to) to = fetch_latest_revision(api_client(call), call.interrupt()).or_throw();
    const std::optional<std::string> policy = call.arg(kPolicy);
    Json body = Json::object();
    body["agent_kind"] = std::string(agent_kind_name(call.arg(kKind)));
    body["policy"] = policy ? Json(*policy) : Json(nullptr);
    body["to_revision"] = *to;
    output::print_rollout_started(call.out(), call.post_json("/api/v1/rollouts", body));
    return kExitSuccess;
}

// The six actions: RO [--reason REASON]
void action_grammar(cli::Command& cmd) { RolloutAct::augment_args(cmd); }

// POST {"reason"} to the rollout's path followed by the action's segment.
int send_rollout_action(Call& call, const RolloutAct& act, std::string_view segment) {
    Json body = Json::object();
    body["reason"] = act.reason ? Json(*act.reason) : Json(nullptr);
    std::string path = rollout_api_path(act.ro) + "/" + std::string(segment);
    output::print_rollout_state_line(call.out(), call.post_json(path, body));
    return kExitSuccess;
}

template <const std::string_view& Segment>
int run_action(Call& call) {
    return send_rollout_action(call, RolloutAct::from_arg_matches(call.args()), Segment);
}

constexpr std::string_view kPause = "pause";
constexpr std::string_view kResume = "resume";
constexpr std::string_view kAdvance = "advance";
constexpr std::string_view kAbort = "abort";
constexpr std::string_view kApprove = "approve";
constexpr std::string_view kStartStage = "start-stage";

// Polls until the rollout ends: the first GET at once, then one per poll
// interval. A progress line goes to standard error when it changes; the last
// reply is printed in full. Ctrl-C ends the wait with "interrupted".
int run_wait(Call& call) {
    const std::string path = rollout_api_path(call.arg(kRo));
    std::string last_line;
    for (;;) {
        Json rollout = call.get_json(path);
        // A page that is not a rollout at all (a proxy's HTML, a cut-off
        // body) would otherwise be polled for ever.
        if (!rollout.is_object()) throw Error("the server's reply for rollout " + call.arg(kRo) + " is not a JSON object");
        RolloutPoll poll = read_rollout_poll(rollout);
        if (poll.line != last_line) {
            call.out().eprintln(poll.line);
            last_line = std::move(poll.line);
        }
        if (poll.exit_code) {
            output::print_rollout_detail(call.out(), rollout);
            return *poll.exit_code;
        }
        if (!call.interrupt().sleep_for(call.out().poll_interval)) throw Error("interrupted");
    }
}

// releases
int run_releases(Call& call) {
    output::print_releases_list(call.out(), call.get_json("/api/v1/releases"));
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

std::string rollout_api_path(std::string_view id) { return "/api/v1/rollouts/" + path_segment_arg(id, "rollout id"); }

RolloutPoll read_rollout_poll(const Json& rollout) {
    RolloutPoll poll{output::rollout_progress_line(rollout), std::nullopt};
    auto state = json::string_member(rollout, "state");
    if (state == "completed") poll.exit_code = kExitSuccess;
    if (state == "halted" || state == "aborted") poll.exit_code = kExitConflict;
    return poll;
}

void RolloutAct::augment_args(cli::Command& cmd) {
    cmd.arg(ro_arg());
    cmd.arg(kReason.arg().long_name("reason").value_name("REASON"));
}

RolloutAct RolloutAct::from_arg_matches(const cli::ArgMatches& matches) {
    return RolloutAct{kRo.read(matches), kReason.read(matches)};
}

Family rollout_family() {
    static constexpr CommandRow kRows[] = {
        group("rollout", "Rollouts"),
        {"rollout list", "Rollouts", RemoteRead, &list_grammar, &run_list},
        {"rollout show", "Stages with agents and guardrail values", RemoteRead, &ro_grammar, &run_show},
        {"rollout start", "Start a rollout (default: to the latest revision)", RemoteWrite, &start_grammar,
         &run_start},
        {"rollout pause", "Pause a rollout", RemoteWrite, &action_grammar, &run_action<kPause>},
        {"rollout resume", "Resume a paused or halted rollout", RemoteWrite, &action_grammar, &run_action<kResume>},
        {"rollout advance", "Advance to the next stage", RemoteWrite, &action_grammar, &run_action<kAdvance>},
        {"rollout abort", "Abort a rollout", RemoteWrite, &action_grammar, &run_action<kAbort>},
        {"rollout approve", "Approve the next stage of a rollout whose policy asks for an approval", RemoteWrite,
         &action_grammar, &run_action<kApprove>},
        {"rollout start-stage", "Start the next stage now, outside its windows (--reason required)", RemoteWrite,
         &action_grammar, &run_action<kStartStage>},
        {"rollout wait", "Wait until the rollout completes (exit 0), halts or is aborted (exit 3)", RemoteRead,
         &ro_grammar, &run_wait},
    };
    return kRows;
}

Family releases_family() {
    static constexpr CommandRow kRows[] = {
        {"releases", "The release pointer per agent kind", RemoteRead, nullptr, &run_releases},
    };
    return kRows;
}

void RolloutCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, rollout_family()); }

RolloutCommand RolloutCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return RolloutCommand{List{kState.read(sub)}};
    if (*name == "show") return RolloutCommand{Show{kRo.read(sub)}};
    if (*name == "start") return RolloutCommand{Start{kKind.read(sub), kTo.read(sub), kPolicy.read(sub)}};
    for (std::string_view segment : {kPause, kResume, kAdvance, kAbort, kApprove, kStartStage}) {
        if (*name == segment) return RolloutCommand{Action{std::string(segment), RolloutAct::from_arg_matches(sub)}};
    }
    if (*name == "wait") return RolloutCommand{Wait{kRo.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
