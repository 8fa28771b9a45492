#pragma once
// Telegraf configurations as Telegraf layers. One configuration text gives one
// layer: [agent] becomes the instance settings.agent, [global_tags] the
// layer's tags, and every plugin table of inputs, outputs, processors,
// aggregators and secretstores one instance ({section}.{plugin}, then
// .{alias slug}, .2, .3, ...). What cannot be carried over is a warning.
//
// A directory gives one layer per *.conf file of the directory and of its
// telegraf.d, in the byte order of their names relative to the directory.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/expected.hpp"
#include "wm/importers/framework/layers.hpp"

namespace wm::importers::telegraf {

// One configuration text as the layer `name` at `path`. Errors: the TOML
// error ("{source}: not valid TOML at line L, column C: ..."), "{source}: no
// plugins, [agent] or [global_tags]", or not_toml.
Expected<ImportedLayer> build_telegraf_layer(std::string_view source, std::string name, std::string path,
                                             std::string_view text, const ImportOptions& options);

// The same with the name and path of the source ("imported-{stem}" in the
// options' prefix).
Expected<ImportedLayer> import_telegraf_config(std::string_view source, std::string_view text,
                                               const ImportOptions& options);

// A file (any name) or a directory. Layer names and paths are unique across
// the result. Errors: "no *.conf files in {path}", "reading {file}" around the
// cause, and the errors of build_telegraf_layer; no layer is returned then.
Expected<std::vector<ImportedLayer>> import_telegraf(const std::filesystem::path& path, const ImportOptions& options);

// For every inputs.* instance of the imported layers whose section and plugin
// a local layer defines too, the warning "{key}: {plugin} is also in the local
// directory ({local sources}); side by side, Telegraf runs both". Returns the
// number of warnings added.
std::size_t report_local_duplicate_inputs(std::vector<ImportedLayer>& imported,
                                          const std::vector<ImportedLayer>& local);

// Whether an instance key of the layer has `section_plugin` ("inputs.cpu") as
// its first two dot-separated pieces.
bool layer_defines_input(std::string_view section_plugin, const ImportedLayer& layer);

}  // namespace wm::importers::telegraf
