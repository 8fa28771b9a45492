// `wendlectl changeset`: one function per subcommand. Each is a short, fixed
// sequence of requests to the change set's resource followed by one printed
// result; `submit` is in submit.cpp.

#include "wm/commands/changeset.hpp"

#include "changeset_steps.hpp"
#include <limits>

#include "wm/api/request.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/changeset.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/reply_printers.hpp"
#include "wm/output/views.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kMessage{"message"};
constexpr ArgKey<std::optional<std::string>> kOptionalMessage{"message"};
constexpr ArgKey<std::optional<std::string>> kRef{"external_ref"};
constexpr ArgKey<std::optional<std::string>> kCs{"cs"};
constexpr ArgKey<std::string> kRequiredCs{"cs"};
constexpr ArgKey<std::int64_t> kRev{"rev"};
constexpr ArgKey<std::optional<std::string>> kState{"state"};
constexpr ArgKey<bool> kMine{"mine"};
constexpr ArgKey<bool> kNeedsReview{"needs_review"};
constexpr ArgKey<std::string> kDecision{"decision"};
constexpr ArgKey<std::vector<std::string>> kActingAs{"acting_as"};
constexpr ArgKey<bool> kRollout{"rollout"};

constexpr std::string_view kDecisionNames[] = {"approve", "reject", "comment"};

ReviewDecision decision_from_name(std::string_view name) {
    if (name == "reject") return ReviewDecision::Reject;
    if (name == "comment") return ReviewDecision::Comment;
    return ReviewDecision::Approve;  // the parser admits only the three names
}

cli::Arg ref_arg() {
    return kRef.arg().long_name("ref").value_name("REF").help("External reference, such as a change ticket");
}

// changeset submit -m MESSAGE [--ref REF]
void submit_grammar(cli::Command& cmd) {
    cmd.arg(kMessage.arg()
                .short_name('m')
                .long_name("message")
                .value_name("MESSAGE")
                .required()
                .help("Title of the change set"));
    cmd.arg(ref_arg());
}

int run_submit(Call& call) { return run_changeset_submit(call, call.arg(kMessage), call.arg(kRef)); }

// changeset validate|show|close [CS]
void cs_grammar(cli::Command& cmd) { cmd.arg(kCs.arg().value_name("CS")); }

// The change set's "digest" as it is, null when it has none.
Json digest_of(const Json& change_set) {
    const Json* digest = json::member(change_set, "digest");
    return digest != nullptr ? *digest : Json(nullptr);
}

int run_validate(Call& call) {
    const output::OutputContext& ctx = call.out();
    const std::string path = change_set_path(resolve_change_set_arg(ctx, call.arg(kCs)));
    const Json started = call.post_json(path + "/validate", Json::object());
    if (ctx.no_wait) {
        output::print_reply_id(ctx, started);
        return kExitSuccess;
    }
    const Json operation = call.wait_for_operation(started);
    throw_if_operation_failed(operation);
    const Json change_set = call.get_json(path);
    const bool passed = change_set_passed(change_set);
    output::print_changeset_validation(ctx, change_set, passed);
    return passed ? kExitSuccess : kExitConflict;
}

// changeset revert REV -m MESSAGE [--ref REF]
void revert_grammar(cli::Command& cmd) {
    cmd.arg(kRev.arg()
                .value_name("REV")
                .required()
                .int_range(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())
                .allow_negative_numbers());
    cmd.arg(kMessage.arg()
                .short_name('m')
                .long_name("message")
                .value_name("MESSAGE")
                .required()
                .help("Title of the draft"));
    cmd.arg(ref_arg());
}

int run_revert(Call& call) {
    const std::int64_t rev = call.arg(kRev);
    const std::optional<std::string> ref = call.arg(kRef);
    Json body = Json::object();
    body["external_ref"] = ref ? Json(*ref) : Json(nullptr);
    body["revert_revision"] = rev;
    body["title"] = call.arg(kMessage);
    const Json draft = call.post_json("/api/v1/change-sets", body);
    const Json* number = json::member(draft, "number");
    output::print_changeset_revert_draft(call.out(), draft, rev,
                                         change_set_link(call.out(), number != nullptr ? *number : Json(nullptr)));
    return kExitSuccess;
}

// changeset list [--state STATE] [--mine] [--needs-review]
void list_grammar(cli::Command& cmd) {
    cmd.arg(kState.arg().long_name("state").value_name("STATE"));
    cmd.arg(kMine.arg().long_name("mine").action(cli::ArgAction::SetTrue).help("Only mine"));
    cmd.arg(kNeedsReview.arg()
                .long_name("needs-review")
                .action(cli::ArgAction::SetTrue)
                .help("Only those I can approve"));
}

int run_list(Call& call) {
    std::optional<std::string> author;
    if (call.arg(kMine)) {
        // Without an id of our own the list is not narrowed.
        if (auto id = json::string_member(call.get_json("/api/v1/me"), "id")) author = std::string(*id);
    }
    std::optional<std::string> needs_review;
    if (call.arg(kNeedsReview)) needs_review = "true";
    const std::string path = api::path_with_query(
        "/api/v1/change-sets", {{"state", call.arg(kState)}, {"author", author}, {"needs_review_by_me", needs_review}});
    call.print_listing(path, output::changeset_listing());
    return kExitSuccess;
}

int run_show(Call& call) {
    const output::OutputContext& ctx = call.out();
    const std::string path = change_set_path(resolve_change_set_arg(ctx, call.arg(kCs)));
    const Json change_set = call.get_json(path);
    const Json reviews = call.get_json(path + "/reviews");
    if (ctx.json) {
        Json both = Json::object();
        both["change_set"] = change_set;
        both["reviews"] = reviews;
        ctx.print_json(both);
        return kExitSuccess;
    }
    const Json* number = json::member(change_set, "number");
    ctx.write_str(output::format_changeset_detail(
        change_set, reviews, change_set_link(ctx, number != nullptr ? *number : Json(nullptr))));
    return kExitSuccess;
}

// changeset review CS DECISION [-m MESSAGE] [--as ACTING_AS...]...
void review_grammar(cli::Command& cmd) {
    cmd.arg(kRequiredCs.arg().value_name("CS").required());
    cmd.arg(kDecision.arg()
                .value_name("DECISION")
                .required()
                .possible_values({std::begin(kDecisionNames), std::end(kDecisionNames)}));
    cmd.arg(kOptionalMessage.arg().short_name('m').long_name("message").value_name("MESSAGE"));
    cmd.arg(kActingAs.arg()
                .long_name("as")
                .value_name("ACTING_AS")
                .action(cli::ArgAction::Append)
                .num_args(1, 0)
                .help("Teams the approval counts for"));
}

int run_review(Call& call) {
    const std::string path = change_set_path(call.arg(kRequiredCs));
    const Json change_set = call.get_json(path);
    Json body = Json::object();
    body["decision"] = call.arg(kDecision);
    body["digest"] = digest_of(change_set);
    if (auto message = call.arg(kOptionalMessage)) body["comment"] = *message;
    if (const std::vector<std::string> teams = call.arg(kActingAs); !teams.empty()) body["acting_teams"] = teams;
    output::print_changeset_review(call.out(), call.post_json(path + "/reviews", body), change_set);
    return kExitSuccess;
}

// changeset merge [CS] [--rollout]
void merge_grammar(cli::Command& cmd) {
    cmd.arg(kCs.arg().value_name("CS"));
    cmd.arg(kRollout.arg().long_name("rollout").action(cli::ArgAction::SetTrue));
}

int run_merge(Call& call) {
    const std::string path = change_set_path(resolve_change_set_arg(call.out(), call.arg(kCs)));
    const Json change_set = call.get_json(path);
    Json body = Json::object();
    body["digest"] = digest_of(change_set);
    body["start_rollout"] = call.arg(kRollout);
    output::print_changeset_merge_result(call.out(), call.post_json(path + "/merge", body), change_set);
    return kExitSuccess;
}

int run_close(Call& call) {
    const output::OutputContext& ctx = call.out();
    const std::string cs = resolve_change_set_arg(ctx, call.arg(kCs));
    call.post_json(change_set_path(cs) + "/close", Json::object());
    Json closed = Json::object();
    closed["closed"] = cs;
    ctx.write_str(output::view_text(ctx.json, closed, [&cs](const Json&) {
        return output::TextView{{"closed " + cs}};
    }));
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteStage = CommandEffect::RemoteStage;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

std::string_view review_decision_name(ReviewDecision decision) {
    return kDecisionNames[static_cast<std::size_t>(decision)];
}

std::string change_set_path(std::string_view cs, SegmentSource source) {
    return "/api/v1/change-sets/" + object_segment(cs, "change set", source);
}

std::string change_set_link(const output::OutputContext& ctx, const Json& number) {
    std::string base = ctx.api ? ctx.api->server_url().value_or("") : std::string();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/delivery/change-sets/" + json::to_compact(number);
}

std::string resolve_change_set_arg(const output::OutputContext& ctx, const std::optional<std::string>& cs) {
    if (cs) return *cs;
    const std::optional<WorkingCopy> wc = WorkingCopy::discover(ctx.cwd).or_throw();
    if (!wc || !wc->base.change_set) throw no_change_set_error();
    return std::to_string(wc->base.change_set->number);
}

Family changeset_family() {
    static constexpr CommandRow kRows[] = {
        group("changeset", "Change sets"),
        {"changeset submit", "Create or update the change set from the overlay, validate it and submit it for review",
         RemoteStage, &submit_grammar, &run_submit},
        {"changeset validate", "Validate the current digest without submitting", RemoteStage, &cs_grammar,
         &run_validate},
        {"changeset revert", "Create a draft that undoes revision REV", RemoteStage, &revert_grammar, &run_revert},
        {"changeset list", "Change sets", RemoteRead, &list_grammar, &run_list},
        {"changeset show", "State, approval, validation, impact, requirements, reviews", RemoteRead, &cs_grammar,
         &run_show},
        {"changeset review", "Review the current digest", RemoteWrite, &review_grammar, &run_review},
        {"changeset merge", "Merge; --rollout starts a rollout for each affected agent kind without an active one",
         RemoteWrite, &merge_grammar, &run_merge},
        {"changeset close", "Close without merging", RemoteWrite, &cs_grammar, &run_close},
    };
    return kRows;
}

void ChangesetCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, changeset_family()); }

ChangesetCommand ChangesetCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "submit") return ChangesetCommand{Submit{kMessage.read(sub), kRef.read(sub)}};
    if (*name == "validate") return ChangesetCommand{Validate{kCs.read(sub)}};
    if (*name == "revert") return ChangesetCommand{Revert{kRev.read(sub), kMessage.read(sub), kRef.read(sub)}};
    if (*name == "list") return ChangesetCommand{List{kState.read(sub), kMine.read(sub), kNeedsReview.read(sub)}};
    if (*name == "show") return ChangesetCommand{Show{kCs.read(sub)}};
    if (*name == "review") {
        return ChangesetCommand{Review{kRequiredCs.read(sub), decision_from_name(kDecision.read(sub)),
                                       kOptionalMessage.read(sub), kActingAs.read(sub)}};
    }
    if (*name == "merge") return ChangesetCommand{Merge{kCs.read(sub), kRollout.read(sub)}};
    if (*name == "close") return ChangesetCommand{Close{kCs.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
