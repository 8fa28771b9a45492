#pragma once
// `wendlectl changeset`: change sets on the server. `submit` turns the
// working copy's overlay into a change set, records it in base.json, waits
// for its validation and submits it for review; the other subcommands list,
// show, validate, revert, review, merge and close change sets. The commands
// are the rows of changeset_family() (families.hpp); this is the argument
// record of the family and the pieces other code may reuse.
//
// A change-set reference (CS) is free text ("CS-12", "12", a server id): it
// is never parsed, only placed as one encoded path segment after
// "/api/v1/change-sets/". Where CS may be left out, the working copy's change
// set is used.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wm/cli/cli.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

class Call;

enum class ReviewDecision { Approve, Reject, Comment };
// "approve", "reject", "comment": the command-line values and what is sent.
std::string_view review_decision_name(ReviewDecision decision);

struct ChangesetCommand {
    struct Submit {
        std::string message;
        std::optional<std::string> external_ref;
    };
    struct Validate {
        std::optional<std::string> cs;
    };
    struct Revert {
        std::int64_t rev = 0;
        std::string message;
        std::optional<std::string> external_ref;
    };
    struct List {
        std::optional<std::string> state;
        bool mine = false;
        bool needs_review = false;
    };
    struct Show {
        std::optional<std::string> cs;
    };
    struct Review {
        std::string cs;
        ReviewDecision decision = ReviewDecision::Approve;
        std::optional<std::string> message;
        std::vector<std::string> acting_as;
    };
    struct Merge {
        std::optional<std::string> cs;
        bool rollout = false;
    };
    struct Close {
        std::optional<std::string> cs;
    };
    std::variant<Submit, Validate, Revert, List, Show, Review, Merge, Close> command;

    static void augment_subcommands(cli::Command& cmd);
    static ChangesetCommand from_arg_matches(const cli::ArgMatches& matches);
};

// "/api/v1/change-sets/{cs}" with the reference as one encoded segment (a
// space is %20, a slash %2F; a "CS-" prefix is kept). "", "." and ".." are
// refused (object_segment): typed, a usage error; from a reply or base.json,
// a plain one.
std::string change_set_path(std::string_view cs, SegmentSource source = SegmentSource::Typed);

// "{server}/delivery/change-sets/{number}": the client's server URL without
// trailing "/", and the value as compact JSON.
std::string change_set_link(const output::OutputContext& ctx, const Json& number);

// The CS given, unchanged; without one, the number of the working copy's
// change set. "no change set given and the working copy has none" (a usage
// error) outside a working copy or when its base has none.
std::string resolve_change_set_arg(const output::OutputContext& ctx, const std::optional<std::string>& cs);

// `changeset submit`: 0, or 3 when the change set's validation did not pass.
int run_changeset_submit(Call& call, const std::string& message, const std::optional<std::string>& external_ref);

}  // namespace wm::commands
