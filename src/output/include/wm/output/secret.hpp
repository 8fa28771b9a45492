#pragma once
// The printers of `secret`. They print names, owners, versions, states and
// references, never a value. Every printer prints the reply unchanged under
// `--output json`; nothing here fails but the write.

#include <string_view>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/listing.hpp"

namespace wm::output {

void print_secret_list(const OutputContext& ctx, const Json& reply);
// The field lines, an empty line, then the VERSION table (its header also
// without versions).
void print_secret_detail(const OutputContext& ctx, const Json& secret);
void print_secret_deliveries(const OutputContext& ctx, const Json& reply);
ListingTable secret_delivery_listing();
// "{name}: value staged in {change_set}; its merge writes it"
void print_secret_staged(const OutputContext& ctx, const Json& reply, std::string_view name,
                         std::string_view change_set);
// "{name}: version {version} written"
void print_secret_version_written(const OutputContext& ctx, const Json& reply, std::string_view name);

}  // namespace wm::output
