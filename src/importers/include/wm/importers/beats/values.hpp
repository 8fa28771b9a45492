#pragma once
// Beats configuration files as value trees. Beats read a dotted key as the
// nested tables it names (a top-level "filebeat.inputs" is "inputs" inside
// "filebeat"), so the reader expands every dotted key, and the importer takes
// values out of the tree, or puts them in, at dotted key paths.

#include <cstddef>
#include <optional>
#include <string_view>

#include "wm/core/expected.hpp"
#include "wm/core/json.hpp"

namespace wm::importers::beats {

// How deep tables and lists may nest once dotted keys are expanded.
inline constexpr std::size_t kMaxBeatsDepth = 128;

// The YAML text as a value tree with its dotted keys expanded. Plain yes, no,
// on and off are booleans, as Beats read them; quoted scalars stay strings and
// a key given twice in one mapping is an error. Errors read "{name}: not
// valid YAML: {reader's message}", and "{name}: tables nest more than 128
// levels deep once dotted keys are expanded".
Expected<Json> read_beats_yaml(std::string_view name, std::string_view text);

// Every table key holding '.' becomes nested tables, in key order: the value
// of "a.b" lands under "b" inside the table "a" (a value of "a" that is not a
// table is replaced by one; a table already there under "b" takes the new
// table's entries, one level deep). Lists are expanded element by element.
Json expand_dotted_keys(Json value);

// Removes the value at the dotted key path and returns it; tables on the way
// that end up empty go too. Nothing (and no change) when the path runs
// through a value that is not a table or the key is absent.
std::optional<Json> take_key_path(Json& table, std::string_view path);

// Sets the value at the dotted key path, creating the tables on the way. A
// value that is not a table on the way drops `value` and changes nothing.
void insert_key_path(Json& table, std::string_view path, Json value);

}  // namespace wm::importers::beats
