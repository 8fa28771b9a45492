#pragma once
// What every request about the uncommitted edits starts from, and the agent a
// rendered configuration is computed for.
//
// The preview source is the working copy's base revision and its changed
// files as whole texts:
//   {"base_revision": 42, "changes": [{"content": "...", "path": "layers/a.toml"},
//                                     {"content": null, "path": "layers/gone.toml"}]}
// in path order, a deletion carrying null. Outside a working copy it is {}.
// Nothing is written and nothing is kept between calls.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

class Call;
// As in working_copy.hpp: spec path to the new bytes, nothing for a deletion.
using Overlay = std::map<std::string, std::optional<std::string>>;

// The preview source of the working copy around the context's current
// directory; `base_only` sends the base alone ("changes": []). A changed file
// that is not UTF-8 text is refused ("{path}: not UTF-8 text") rather than
// sent as something other than the file.
Expected<Json> build_preview_source(const output::OutputContext& ctx, bool base_only);

// The "changes" of a preview source or a change set: one {"content", "path"}
// per overlay entry, in path order, null for a deleted file. A changed file
// that is not UTF-8 text is refused ("{path}: not UTF-8 text").
Expected<Json> overlay_change_entries(const Overlay& overlay);

// The target of HOST: {"agent_id": id} of its one agent of the kind, or
// {"agent_kind", "agent_version", "host"} when a version is given or the host
// has no agent or several of that kind. Without a kind the host's agents must
// carry exactly one: "host {} has no agents; give --kind", "host {} has
// several agent kinds; give --kind". One GET of /api/v1/hosts/{host}.
Json resolve_preview_target(const Call& call, std::string_view host, std::optional<AgentKind> kind,
                            const std::optional<std::string>& version);

}  // namespace wm::commands
