// The steps of the `import` subcommands and the writing of their layers.

#include "import/import_run.hpp"

#include <set>
#include <string>
#include <utility>

#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"
#include "wm/importers/telegraf/telegraf.hpp"
#include "wm/output/records.hpp"
#include "wm/output/workcopy_printers.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {

namespace fs = std::filesystem;
using importers::ImportedLayer;
using importers::ImportOptions;

namespace {

ImportOptions import_options(const std::string& owner, const std::optional<std::string>& selector,
                             std::int64_t precedence, const std::string& prefix) {
    return ImportOptions::from_args(owner, selector, precedence, prefix).or_throw();
}

// Every path the import would write, checked before the first write: a spec
// path (so it stays below the root) and no two files at one path.
void check_target_paths(const ImportedLayers& layers) {
    std::set<std::string_view> seen;
    auto check = [&](const std::string& path) {
        if (!spec::is_valid_spec_path(path))
            throw Error(quoted(path) + ": not a spec file path inside the working copy; nothing was written");
        if (!seen.insert(path).second)
            throw Error("two files of the import at " + quoted(path) + "; nothing was written");
    };
    for (const ImportedLayer& layer : layers) {
        check(layer.path);
        for (const importers::ImportedFile& file : layer.files) check(file.path);
    }
}

Json import_report(const ImportedLayers& layers) {
    Json items = Json::array();
    for (const ImportedLayer& layer : layers) {
        output::ImportReportFields fields{layer.source, layer.path, layer.instances, {}, layer.secrets, layer.warnings};
        for (const importers::ImportedFile& file : layer.files) fields.files.push_back(file.path);
        items.push_back(output::import_report_item(fields));
    }
    Json report = Json::object();
    report["items"] = std::move(items);
    return report;
}

}  // namespace

PathImporter one_layer(SingleLayerImporter importer) {
    return [importer = std::move(importer)](const fs::path& source,
                                            const ImportOptions& options) -> Expected<ImportedLayers> {
        auto layer = importer(source, options);
        if (!layer) return std::move(layer).error();
        ImportedLayers layers;
        layers.push_back(std::move(layer).value());
        return layers;
    };
}

int run_path_import(const ImportVectorArgs& args, output::OutputContext& ctx, const PathImporter& importer) {
    const WorkingCopy working_copy = WorkingCopy::open(ctx.cwd).or_throw();
    const ImportOptions options = import_options(args.owner, args.selector, args.precedence, args.prefix);
    const ImportedLayers layers = importer(ctx.cwd / args.path, options).or_throw();
    return write_imported_layers(ctx, working_copy, layers);
}

int run_telegraf_import(const ImportTelegrafArgs& args, output::OutputContext& ctx) {
    namespace telegraf = importers::telegraf;
    const WorkingCopy working_copy = WorkingCopy::open(ctx.cwd).or_throw();
    const ImportOptions options = import_options(args.owner, args.selector, args.precedence, args.prefix);
    ImportedLayers layers = telegraf::import_telegraf(ctx.cwd / args.dir, options).or_throw();
    if (args.local) {
        const ImportedLayers local = telegraf::import_telegraf(ctx.cwd / *args.local, options).or_throw();
        telegraf::report_local_duplicate_inputs(layers, local);
    }
    return write_imported_layers(ctx, working_copy, layers);
}

importers::HieraImportOptions hiera_import_options(const ImportHieraArgs& args) {
    importers::HieraImportOptions options;
    options.facts = parse_fact_map(args.facts);
    if (!importers::is_layer_prefix(args.prefix)) throw importers::layer_prefix_error(args.prefix);
    options.owner = args.owner;
    options.prefix = args.prefix;
    return options;
}

int run_hiera_import(const ImportHieraArgs& args, output::OutputContext& ctx, const HieraImporter& importer) {
    const WorkingCopy working_copy = WorkingCopy::open(ctx.cwd).or_throw();
    const importers::HieraImportOptions options = hiera_import_options(args);
    importers::HieraImport result = importer(ctx.cwd / args.dir, options).or_throw();
    if (!result.layers.empty()) {
        std::vector<std::string>& warnings = result.layers.front().warnings;
        warnings.insert(warnings.end(), result.notes.begin(), result.notes.end());
    }
    return write_imported_layers(ctx, working_copy, result.layers);
}

int write_imported_layers(output::OutputContext& ctx, const WorkingCopy& working_copy, const ImportedLayers& layers) {
    check_target_paths(layers);
    for (const ImportedLayer& layer : layers) {
        write_tree_file(working_copy.root, layer.path, layer.text).or_throw();
        for (const importers::ImportedFile& file : layer.files)
            write_tree_file(working_copy.root, file.path, file.text).or_throw();
    }
    output::print_import_report(ctx, import_report(layers));
    return kExitSuccess;
}

}  // namespace wm::commands
