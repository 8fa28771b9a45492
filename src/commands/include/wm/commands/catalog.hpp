#pragma once
// catalog: the server's plug-in catalog of one agent kind at one catalog
// version. `catalog show` prints one plug-in with its options, presets and
// sample; `catalog search` lists the plug-ins that match a text. Without
// --version the newest catalog bundle of the kind is used.

#include <optional>
#include <string>

#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"

namespace wm::commands {

class Call;

struct CatalogShow {
    AgentKind kind = AgentKind::Telegraf;
    std::string plugin;  // SECTION.PLUGIN
    std::optional<std::string> version;
};

struct CatalogSearch {
    std::string query;
    AgentKind kind = AgentKind::Telegraf;
    std::optional<std::string> version;
};

// The greatest version (version_less; the later of equal ones) among the
// bundles of the kind in the reply's "items", as the reply spells it.
std::optional<std::string> newest_bundle_version(const Json& bundles, AgentKind kind);
// newest_bundle_version of GET /api/v1/catalog/bundles; "no catalog bundle
// for {kind}" without one.
std::string resolve_catalog_version(const Call& call, AgentKind kind);

// "/api/v1/catalog/{kind}/{version}/plugins/{section}/{plugin}" for
// SECTION.PLUGIN split at its first dot; "expected SECTION.PLUGIN, e.g.
// inputs.cpu" (a usage error) without a dot.
std::string catalog_plugin_path(AgentKind kind, const std::string& version, const std::string& plugin);
// "/api/v1/catalog/{kind}/{version}/plugins?q={query}".
std::string catalog_search_path(AgentKind kind, const std::string& version, const std::string& query);

int run_catalog_show(const CatalogShow& show, const Call& call);
int run_catalog_search(const CatalogSearch& search, const Call& call);

}  // namespace wm::commands
