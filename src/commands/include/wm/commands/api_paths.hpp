#pragma once
// The API paths of single resources, each with its caller's value encoded as
// one path segment.

#include <string>
#include <string_view>

#include "wm/core/json_fwd.hpp"

namespace wm::commands {

// "/api/v1/agents/{id}" of an agent record; the bare collection path when the
// record has no text "id".
std::string agent_api_path(const Json& agent);
// agent_api_path of a record the server gave for `host`, which must have a
// non-empty text "id": without one every request would go to the collection
// (a delete would name every agent). Else "the server's agent record for
// {host} has no id".
std::string agent_api_path_of(const Json& agent, std::string_view host);
// "/api/v1/connections/{name}"; a name that cannot be one segment ("", ".",
// "..") is the usage error of object_segment.
std::string connection_api_path(std::string_view name);

}  // namespace wm::commands
