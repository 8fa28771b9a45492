// The preview source and the preview target that the previews send.

#include "wm/commands/preview.hpp"

#include "wm/commands/call.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/records.hpp"
#include "wm/output/rows.hpp"

namespace wm::commands {

Expected<Json> build_preview_source(const output::OutputContext& ctx, bool base_only) {
    auto found = WorkingCopy::discover(ctx.cwd);
    if (!found) return std::move(found).error();
    if (!*found) return Json::object();
    Overlay overlay;
    if (!base_only) {
        auto changes = (*found)->changes();
        if (!changes) return std::move(changes).error();
        overlay = std::move(*changes);
    }
    auto changes = overlay_change_entries(overlay);
    if (!changes) return std::move(changes).error();
    Json source = Json::object();
    source["base_revision"] = (*found)->base.revision;
    source["changes"] = std::move(*changes);
    return source;
}

Expected<Json> overlay_change_entries(const Overlay& overlay) {
    for (const auto& [path, content] : overlay) {
        if (content && !utf8::is_valid(*content)) return Error::plain(path + ": not UTF-8 text");
    }
    return output::preview_change_entries(overlay);
}

Json resolve_preview_target(const Call& call, std::string_view host, std::optional<AgentKind> kind,
                            const std::optional<std::string>& version) {
    const Json reply = call.get_json("/api/v1/hosts/" + object_segment(host, "host"));
    const Json* listed = json::array_member(reply, "agents");
    const Json agents = listed != nullptr ? *listed : Json::array();

    std::string kind_text;
    if (kind) {
        kind_text = agent_kind_name(*kind);
    } else {
        std::vector<std::string> kinds = output::collect_kind_strings(agents);
        std::sort(kinds.begin(), kinds.end());
        kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
        if (kinds.empty()) throw Error("host " + std::string(host) + " has no agents; give --kind");
        if (kinds.size() > 1) throw Error("host " + std::string(host) + " has several agent kinds; give --kind");
        kind_text = kinds.front();
    }

    const std::vector<Json> selected = output::select_items_of_kind(agents, kind_text);
    Json target = Json::object();
    if (!version && selected.size() == 1) {
        const Json* id = json::member(selected.front(), "id");
        target["agent_id"] = id != nullptr ? *id : Json(nullptr);
        return target;
    }
    const Json* name = json::member(reply, "name");
    target["agent_kind"] = kind_text;
    target["agent_version"] = version ? Json(*version) : Json(nullptr);
    target["host"] = name != nullptr ? *name : Json(nullptr);
    return target;
}

}  // namespace wm::commands
