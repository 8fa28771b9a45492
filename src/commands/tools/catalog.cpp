#include "wm/commands/catalog.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/list_helpers.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/core/json.hpp"
#include "wm/output/catalog_printers.hpp"

namespace wm::commands {

namespace {

// SECTION and PLUGIN, each encoded as a path segment.
std::pair<std::string, std::string> plugin_segments(const std::string& plugin) {
    const std::size_t dot = plugin.find('.');
    if (dot == std::string::npos) throw expected_section_plugin_error();
    return {path_segment_arg(plugin.substr(0, dot), "section"), path_segment_arg(plugin.substr(dot + 1), "plugin")};
}

std::string plugins_path(AgentKind kind, const std::string& version) {
    return "/api/v1/catalog/" + std::string(agent_kind_name(kind)) + "/" + api::encode_path_segment(version) +
           "/plugins";
}

// The version given on the command line (one path segment), or the newest bundle's.
std::string catalog_version(const Call& call, AgentKind kind, const std::optional<std::string>& given) {
    if (!given) return resolve_catalog_version(call, kind);
    path_segment_arg(*given, "version");
    return *given;
}

}  // namespace

std::optional<std::string> newest_bundle_version(const Json& bundles, AgentKind kind) {
    const Json* items = json::array_member(bundles, "items");
    if (items == nullptr) return std::nullopt;
    std::vector<std::string> versions;
    for (const Json& item : *items) {
        std::optional<std::string_view> item_kind = json::string_member(item, "agent_kind");
        std::optional<std::string_view> version = json::string_member(item, "version");
        if (item_kind && *item_kind == agent_kind_name(kind) && version) versions.emplace_back(*version);
    }
    if (versions.empty()) return std::nullopt;
    std::stable_sort(versions.begin(), versions.end(),
                     [](const std::string& a, const std::string& b) { return version_less(a, b); });
    return std::move(versions.back());
}

std::string resolve_catalog_version(const Call& call, AgentKind kind) {
    const Json bundles = call.get_json("/api/v1/catalog/bundles");
    std::optional<std::string> version = newest_bundle_version(bundles, kind);
    if (!version) throw Error("no catalog bundle for " + std::string(agent_kind_name(kind)));
    return std::move(*version);
}

std::string catalog_plugin_path(AgentKind kind, const std::string& version, const std::string& plugin) {
    auto [section, name] = plugin_segments(plugin);
    return plugins_path(kind, version) + "/" + section + "/" + name;
}

std::string catalog_search_path(AgentKind kind, const std::string& version, const std::string& query) {
    return api::path_with_query(plugins_path(kind, version), {{"q", query}});
}

int run_catalog_show(const CatalogShow& show, const Call& call) {
    plugin_segments(show.plugin);  // a malformed name sends nothing
    const std::string version = catalog_version(call, show.kind, show.version);
    const Json reply = call.get_json(catalog_plugin_path(show.kind, version, show.plugin));
    output::print_catalog_plugin_detail(call.out(), reply, show.kind, version);
    return kExitSuccess;
}

int run_catalog_search(const CatalogSearch& search, const Call& call) {
    const std::string version = catalog_version(call, search.kind, search.version);
    const Json reply = call.get_json(catalog_search_path(search.kind, version, search.query));
    output::print_catalog_list(call.out(), reply);
    return kExitSuccess;
}

}  // namespace wm::commands
