#pragma once
// Alloy statements back as Alloy text, in one fixed layout: one statement per
// line, two spaces of indentation per level, an empty line before every block
// but the first statement and before an attribute that follows a block, short
// scalar-only arrays and objects on one line and everything else one element
// per line. Expression text kept from the source is written as it was. Every
// line ends with a line feed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "wm/importers/alloy/tree.hpp"

namespace wm::importers::alloy {

// The statements at nesting `depth` (0 for a component's own body).
std::string render_alloy_statements(const std::vector<AlloyStatement>& statements, std::size_t depth);

// Appends the text of a value held by a statement or element at `depth`.
void render_alloy_expr(const AlloyValue& value, std::size_t depth, std::string& out);

// An Alloy string literal that reads back as `text`.
std::string quote_alloy_string(std::string_view text);

// The key bare when it is an identifier other than null, true and false;
// quoted otherwise.
std::string render_alloy_object_key(std::string_view key);

}  // namespace wm::importers::alloy
