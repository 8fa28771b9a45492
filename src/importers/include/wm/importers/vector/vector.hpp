#pragma once
// Vector configurations (TOML, YAML or JSON) as vector layers. Every component
// of sources, transforms, sinks and enrichment_tables becomes the instance
// {section}.{type}.{id} whose options are its table less `type`; the other
// top-level keys (Vector's global options) become settings.global, except api,
// tests, secret and provider, which are not imported. Ids the layer does not
// take are cleaned ("My Source" -> my-source, wendlemarch* -> c_...), and the
// `inputs` naming a renamed component follow it. Everything that is changed or
// left out is a note of the layer.
//
// A file gives one layer. A directory gives one layer per configuration file
// at its top, and one more ("{dir}.d") for its per-kind subdirectories
// enrichment_tables, sources, transforms and sinks, where each file holds one
// component named after the file.

#include <filesystem>
#include <string_view>
#include <vector>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"
#include "wm/importers/framework/layers.hpp"

namespace wm::importers::vector {

// A file, or else a directory (a missing path ends there, failing on the
// listing). Names and paths of the layers are unique across the result.
// Errors: "reading {path}" around the system's error, "no Vector config files
// in {path}", and the errors of parse_vector_config and
// import_vector_document for any file; no layer is returned then.
Expected<std::vector<ImportedLayer>> import_vector(const std::filesystem::path& path, const ImportOptions& options);

// A regular file whose extension is exactly yml, yaml, toml or json.
bool is_vector_config_file(const std::filesystem::path& path);

// The top-level table of a configuration text; `name` picks the reader by its
// extension (toml, json, anything else YAML; case ignored) and leads every
// message. An empty or null document is an empty table. Errors (ParseError):
// "{name}: not valid TOML at line L, column C: ...", "{name}: not valid
// JSON: ...", "{name}: not valid YAML: ...", "{name}: the top level is not a
// table".
Expected<Json> parse_vector_config(std::string_view name, std::string_view text);

// One document as the layer of `source` ("imported-{stem}" in the options'
// prefix). Errors: no_vector_components_error, not_toml.
Expected<ImportedLayer> import_vector_document(std::string_view source, Json document, const ImportOptions& options);

// "{source}: no components or global options".
Error no_vector_components_error(std::string_view source);

}  // namespace wm::importers::vector
