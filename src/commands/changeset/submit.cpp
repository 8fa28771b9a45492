// `wendlectl changeset submit`: the working copy's overlay becomes its change
// set on the server. The first submit creates the change set and records it
// in base.json; later ones update it (rebase, files, title) until the server
// reports it merged or closed. Then the change set is validated and, when it
// passes, submitted for review with the digest that passed.
//
// Requests, one at a time:
//   create: POST create, POST validate, polls, GET, POST submit;
//   update: GET, [POST rebase], GET files, [PATCH files], [PATCH metadata],
//           GET, POST validate, polls, GET, POST submit.
// base.json is written after the change set was created or updated and again
// after the submission; nothing is undone after a failure.

#include <set>

#include "changeset_steps.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/changeset.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/commands/preview.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/output/changeset.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace {

bool is_finished(const Json& change_set) {
    const auto state = json::string_member(change_set, "state");
    return state == "merged" || state == "closed";
}

std::string string_or_empty(const Json& value, std::string_view key) {
    return std::string(json::string_member(value, key).value_or(""));
}

std::optional<std::string> optional_string(const Json& value, std::string_view key) {
    if (auto text = json::string_member(value, key)) return std::string(*text);
    return std::nullopt;
}

const Json& member_or_null(const Json& value, std::string_view key) {
    static const Json null;
    const Json* m = json::member(value, key);
    return m != nullptr ? *m : null;
}

// The change set in base.json as the server has it now, unless it is gone
// (404), merged or closed.
std::optional<Json> open_change_set(const Call& call, const WorkingCopy& wc) {
    if (!wc.base.change_set) return std::nullopt;
    std::optional<Json> found = call.get_json_optional(change_set_path(wc.base.change_set->id, SegmentSource::Server));
    if (!found || is_finished(*found)) return std::nullopt;
    return found;
}

// The change entries of the overlay, then one per file the change set still
// holds that the overlay leaves alone: back to its base content, or null
// when the base lacks it.
Json update_entries(const Call& call, const std::string& path, const Overlay& overlay, Json entries,
                    const SpecFileMap& base) {
    const Json files = call.get_json(path + "/files?include_content=false");
    const Json* items = json::array_member(files, "items");
    if (items == nullptr) return entries;
    std::set<std::string> reset;
    for (const Json& item : *items) {
        const std::string file = string_or_empty(item, "path");
        if (overlay.contains(file) || !reset.insert(file).second) continue;
        Json entry = Json::object();
        entry["path"] = file;
        const auto found = base.find(file);
        if (found == base.end()) {
            entry["content"] = nullptr;
        } else if (!utf8::is_valid(found->second)) {
            throw Error(file + ": not UTF-8 text");
        } else {
            entry["content"] = found->second;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Brings the change set `existing` up to the working copy and returns it as
// the server then has it.
struct LocalEdits {
    Overlay overlay;
    Json entries;  // the overlay's change entries
    SpecFileMap base;
};

Json update_change_set(const Call& call, const WorkingCopy& wc, const Json& existing, const LocalEdits& edits,
                       const std::string& message, const std::optional<std::string>& external_ref) {
    const std::string path = change_set_path(string_or_empty(existing, "id"), SegmentSource::Server);
    const Json* base_revision = json::member(existing, "base_revision");
    if (base_revision == nullptr || !base_revision->is_number() || *base_revision != Json(wc.base.revision)) {
        Json onto = Json::object();
        onto["onto"] = wc.base.revision;
        call.post_json(path + "/rebase", onto);
    }
    const Json entries = update_entries(call, path, edits.overlay, edits.entries, edits.base);
    if (!entries.empty()) {
        Json body = Json::object();
        body["changes"] = entries;
        call.patch_json(path + "/files", body);
    }
    Json meta = Json::object();
    if (optional_string(existing, "title") != message) meta["title"] = message;
    if (external_ref && optional_string(existing, "external_ref") != external_ref) meta["external_ref"] = *external_ref;
    if (!meta.empty()) call.patch_json(path, meta);
    return call.get_json(path);
}

void record_change_set(WorkingCopy& wc, ChangeSetRef ref) {
    wc.base.change_set = std::move(ref);
    wc.write_base_info().or_throw();
}

}  // namespace

void throw_if_operation_failed(const Json& operation) {
    if (json::string_member(operation, "state") != "failed") return;
    const Json& error = member_or_null(operation, "error");
    const auto detail = json::string_member(error, "detail");
    throw Error("validation failed to run: " + (detail ? std::string(*detail) : json::to_compact(error)));
}

bool change_set_passed(const Json& change_set) {
    const Json* validation = json::object_member(change_set, "validation");
    return validation != nullptr && json::bool_member(*validation, "ok") == true &&
           json::bool_member(change_set, "validated") == true;
}

int run_changeset_submit(Call& call, const std::string& message, const std::optional<std::string>& external_ref) {
    const output::OutputContext& ctx = call.out();
    WorkingCopy wc = WorkingCopy::open(ctx.cwd).or_throw();
    // Everything local is read and checked before the first request.
    LocalEdits edits;
    edits.overlay = wc.changes().or_throw();
    edits.entries = overlay_change_entries(edits.overlay).or_throw();
    edits.base = wc.read_base().or_throw();

    Json change_set;
    if (std::optional<Json> existing = open_change_set(call, wc)) {
        change_set = update_change_set(call, wc, *existing, edits, message, external_ref);
    } else {
        if (edits.overlay.empty()) throw message_error("nothing to submit: the working copy has no changes");
        Json body = Json::object();
        body["base_revision"] = wc.base.revision;
        body["changes"] = edits.entries;
        body["external_ref"] = external_ref ? Json(*external_ref) : Json(nullptr);
        body["title"] = message;
        change_set = call.post_json("/api/v1/change-sets", body);
    }

    // The path is built before anything is recorded, so that an id that
    // cannot name the change set is never written to base.json.
    const std::string id = string_or_empty(change_set, "id");
    const std::string path = change_set_path(id, SegmentSource::Server);
    const std::int64_t number = json::i64_member(change_set, "number").value_or(0);
    record_change_set(wc, ChangeSetRef{id, number, optional_string(change_set, "state")});

    const Json& files_changed = member_or_null(change_set, "files_changed");
    ctx.eprintln(output::visible_text("CS-" + std::to_string(number) + ": " + json::to_compact(files_changed) +
                                           " file(s)"));
    if (json::i64_member(change_set, "files_changed") == 0) {
        throw Error("nothing to submit: CS-" + std::to_string(number) + " has no changes against r" +
                    std::to_string(wc.base.revision));
    }

    const Json started = call.post_json(path + "/validate", Json::object());
    if (ctx.no_wait) {
        Json both = Json::object();
        both["change_set"] = change_set;
        both["operation"] = started;
        const std::string link = change_set_link(ctx, member_or_null(change_set, "number"));
        ctx.write_str(output::view_text(ctx.json, both, [&](const Json&) {
            return output::TextView{{"CS-" + std::to_string(number) + ": validating, operation " +
                                         string_or_empty(started, "id") + "; submit again to submit",
                                     link}};
        }));
        return kExitSuccess;
    }
    throw_if_operation_failed(call.wait_for_operation(started));

    const Json validated = call.get_json(path);
    if (!change_set_passed(validated)) {
        output::print_changeset_validation(ctx, validated, false);
        return kExitConflict;
    }

    Json submit = Json::object();
    submit["digest"] = member_or_null(validated, "digest");
    const Json submitted = call.post_json(path + "/submit", submit);
    record_change_set(wc, ChangeSetRef{id, number, optional_string(submitted, "state")});
    output::print_changeset_submit_result(ctx, submitted, change_set_link(ctx, member_or_null(submitted, "number")));
    return kExitSuccess;
}

}  // namespace wm::commands
