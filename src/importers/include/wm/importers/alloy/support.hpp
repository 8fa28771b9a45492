#pragma once
// Small pieces the Alloy importer builds on: finding the `.alloy` files of a
// directory, the characters of instance-key labels, Alloy objects as
// key-ordered maps, and the ids of the blocks of a body.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/importers/alloy/tree.hpp"

namespace wm::importers::alloy {

// The entries of an open listing whose extension is exactly "alloy", in
// listing order; subdirectories are not entered and the kind of an entry is
// not checked. Entries that cannot be read are skipped.
std::vector<std::filesystem::path> list_alloy_files(std::filesystem::directory_iterator listing);

// One ASCII character per character of `text`: A-Z lower-cased; a-z, 0-9 and
// "_" kept; anything else "_".
std::string alloy_label_chars(std::string_view text);

// Turns one member value into a spec value, within the importer's context.
using AlloyValueConverter = std::function<Json(const AlloyValue&)>;

// The members as an object (keys in byte order); a repeated key keeps its
// last value.
Json alloy_object_to_map(const std::vector<AlloyMember>& members, const AlloyValueConverter& convert);

// alloy_block_id of each block of the body, in order; attributes are passed over.
std::vector<std::string> block_ids(const std::vector<AlloyStatement>& body);

}  // namespace wm::importers::alloy
