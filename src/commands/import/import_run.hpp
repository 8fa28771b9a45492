#pragma once
// The steps every `import` subcommand shares, with the importer as a
// parameter, and the writer of what an importer returned. A subcommand is one
// row of import_family() and one handler that reads its record and names its
// importer, e.g.
//
//   int run_import_vector(Call& call) {
//       return run_path_import(ImportVectorArgs::from_arg_matches(call.args()), call.out(),
//                              &importers::vector::import_vector);
//   }
//
// (one_layer() adapts an importer that returns a single layer).

#include <filesystem>
#include <functional>
#include <vector>

#include "wm/commands/import.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/expected.hpp"
#include "wm/importers/framework/layers.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {

using ImportedLayers = std::vector<importers::ImportedLayer>;
// Reads the configuration at the (joined) source path.
using PathImporter =
    std::function<Expected<ImportedLayers>(const std::filesystem::path& source, const importers::ImportOptions&)>;
using SingleLayerImporter = std::function<Expected<importers::ImportedLayer>(const std::filesystem::path& source,
                                                                             const importers::ImportOptions&)>;
using HieraImporter = std::function<Expected<importers::HieraImport>(const std::filesystem::path& dir,
                                                                     const importers::HieraImportOptions&)>;

// An importer of one layer as one of a list.
PathImporter one_layer(SingleLayerImporter importer);

// Opens the working copy above ctx.cwd, builds the options (a bad selector
// or prefix is a usage error), runs the importer on PATH joined to ctx.cwd
// and writes the layers. Nothing is written unless the importer succeeds.
int run_path_import(const ImportVectorArgs& args, output::OutputContext& ctx, const PathImporter& importer);

// The same for `import telegraf` with the Telegraf importer; with --local the
// local directory is imported too, only to note the inputs both define, and
// is neither written nor shown.
int run_telegraf_import(const ImportTelegrafArgs& args, output::OutputContext& ctx);

// `import hiera`: the working copy, the fact map, the options, the importer;
// its general notes go after the first layer's own warnings.
int run_hiera_import(const ImportHieraArgs& args, output::OutputContext& ctx, const HieraImporter& importer);

// The Hiera importer's options: --owner, the checked --prefix and the fact map.
importers::HieraImportOptions hiera_import_options(const ImportHieraArgs& args);

// Checks every path of every layer and file first (a path that is no spec
// path inside the working copy fails the import, nothing written), then
// writes the layers in order, each followed by its files, and prints the
// report: a line per layer, "  + {file}" and "  warning: {note}" under it, or
// {"items": [...]} under --output json. Returns 0; the first write that
// fails ends it with its error, files written before it stay.
int write_imported_layers(output::OutputContext& ctx, const WorkingCopy& working_copy, const ImportedLayers& layers);

}  // namespace wm::commands
