#pragma once
// The views of Environments: the places tests run, with their values and the
// runners that match them. The listing's columns, the detail view of one
// Environment, and the availability text of a runner's browser.

#include <string>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/listing.hpp"
#include "wm/output/table.hpp"

namespace wm::output {

// NAME, OWNER, SELECTOR, VALUES, SUITES, MONITORS.
const std::vector<TableColumn>& environment_list_columns();

// "{product} {version}" (the strings among them) when "available" is true,
// "{} (not available)" when it is not; without either string "available" or
// "-".
std::string format_product_availability(const Json& entry);
// Copies of the runners with "browser" replaced by its availability text.
std::vector<Json> environment_runner_values(const Json& runners);

// The detail view: aligned lines for name, owner, path, revision, selector,
// suites, monitors and tests; when "values" has entries, an empty line,
// "values:" and one line per value in key order (a secret reference as
// "Secret {name}", anything else as compact JSON, so a text is quoted); an
// empty line; then the RUNNER AGENT BROWSER LABELS table of "runners", or
// "no online runner matches its selector" when there is none.
std::string environment_detail_text(const Json& environment);

// environment list: the table of the listing's "items".
void print_environment_list(const OutputContext& ctx, const Json& reply);
ListingTable environment_listing();
// environment show: environment_detail_text, or the reply under --output json.
void print_environment_detail(const OutputContext& ctx, const Json& environment);

}  // namespace wm::output
