// The server reads that pull, rebase, rollouts and suite runs share.

#include "wm/api/json_calls.hpp"
#include "wm/commands/changeset.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {

Expected<std::int64_t> fetch_latest_revision(api::ApiClient& client, Interrupt& interrupt) {
    Json reply;
    try {
        reply = api::api_get_json(client, "/api/v1/spec/revisions/latest", interrupt);
    } catch (const Error& error) {
        return error;
    }
    if (auto revision = json::i64_member(reply, "revision")) return *revision;
    return Error::plain("no revision in " + json::to_compact(reply));
}

Expected<SpecFileMap> fetch_revision_tree(api::ApiClient& client, std::int64_t revision, Interrupt& interrupt) {
    std::string body;
    try {
        body = api::api_get_bytes(client, "/api/v1/spec/revisions/" + std::to_string(revision) + "/archive",
                                    interrupt);
    } catch (const Error& error) {
        return error;
    }
    return read_spec_archive(body);
}

Expected<ChangeSetStanding> look_up_change_set(api::ApiClient& client, const ChangeSetRef& change_set,
                                               Interrupt& interrupt) {
    std::optional<Json> reply;
    try {
        reply = api::api_get_json_optional(client, change_set_path(change_set.id, SegmentSource::Server), interrupt);
    } catch (const Error& error) {
        return error;
    }
    if (!reply) return ChangeSetStanding::Absent;
    const auto state = json::string_member(*reply, "state");
    return state == "merged" || state == "closed" ? ChangeSetStanding::Finished : ChangeSetStanding::Other;
}

}  // namespace wm::commands
