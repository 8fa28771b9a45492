#pragma once
// Small printers that several command families share for replies they do not
// lay out themselves. Both throw the write error of standard output.

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"

namespace wm::output {

// The reply as pretty JSON (two-space indent, keys in byte order) and "\n",
// in table mode as well: the same text in both modes.
void print_reply_as_json(const OutputContext& ctx, const Json& reply);

// Under `--output json` the reply; otherwise its "id" and a line end when
// "id" is a string, an empty line when it is missing or not a string.
void print_reply_id(const OutputContext& ctx, const Json& reply);

}  // namespace wm::output
