#pragma once
// The plug-in catalog: the list of `catalog search` and the detail view of
// `catalog show` (title, fields, the options table of the plug-in's schema,
// its presets and its sample configuration). Under --output json both print
// the reply alone.

#include <string>
#include <string_view>

#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"

namespace wm::output {

struct OutputContext;

// SECTION, PLUGIN, CATEGORY, SINCE, DEPRECATED, DESCRIPTION of the reply's items.
std::string catalog_list_text(const Json& reply);
// The detail view; its first line names the plug-in as
// "{section}.{plugin} ({kind} {version})".
std::string catalog_plugin_detail_text(const Json& plugin, AgentKind kind, std::string_view version);

void print_catalog_list(const OutputContext& ctx, const Json& reply);
void print_catalog_plugin_detail(const OutputContext& ctx, const Json& plugin, AgentKind kind,
                                 std::string_view version);

}  // namespace wm::output
