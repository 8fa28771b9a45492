// `wendlectl import …`: the family's rows and one handler per importer.
//
// Plugging an importer in is its handler here (a record read and the importer
// named, see import_run.hpp) and that handler in its row.

#include "import/import_run.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/import.hpp"
#include "wm/importers/alloy/importer.hpp"
#include "wm/importers/beats/beats.hpp"
#include "wm/importers/hiera/hiera.hpp"
#include "wm/importers/logstash/importer.hpp"
#include "wm/importers/otelcol/otelcol.hpp"
#include "wm/importers/vector/vector.hpp"

namespace wm::commands {

namespace {

constexpr auto LocalStage = CommandEffect::LocalStage;

int run_import_telegraf(Call& call) {
    return run_telegraf_import(ImportTelegrafArgs::from_arg_matches(call.args()), call.out());
}

int run_import_hiera_command(Call& call) {
    return run_hiera_import(ImportHieraArgs::from_arg_matches(call.args()), call.out(),
                            &importers::hiera::import_hiera);
}

int run_import_vector(Call& call) {
    return run_path_import(ImportVectorArgs::from_arg_matches(call.args()), call.out(),
                           &importers::vector::import_vector);
}

int run_import_otelcol(Call& call) {
    return run_path_import(ImportVectorArgs::from_arg_matches(call.args()), call.out(),
                           one_layer(&importers::otelcol::import_otelcol));
}

int run_import_logstash(Call& call) {
    const ImportLogstashArgs args = ImportLogstashArgs::from_arg_matches(call.args());
    return run_path_import(args.common, call.out(),
                           [escapes = args.escapes](const std::filesystem::path& source,
                                                    const importers::ImportOptions& options) {
                               return importers::logstash::import_logstash(source, options, escapes);
                           });
}

int run_import_alloy(Call& call) {
    return run_path_import(ImportVectorArgs::from_arg_matches(call.args()), call.out(),
                           one_layer(&importers::alloy::import_alloy));
}

// `import filebeat` and `import winlogbeat`: one layer with its Route and
// Secret files.
int run_import_beats_command(Call& call, importers::beats::BeatKind kind) {
    return run_path_import(ImportVectorArgs::from_arg_matches(call.args()), call.out(),
                           one_layer([kind](const std::filesystem::path& source,
                                            const importers::ImportOptions& options) {
                               return importers::beats::import_beats(kind, source, options);
                           }));
}

int run_import_filebeat(Call& call) { return run_import_beats_command(call, importers::beats::BeatKind::Filebeat); }

int run_import_winlogbeat(Call& call) {
    return run_import_beats_command(call, importers::beats::BeatKind::Winlogbeat);
}

}  // namespace

Family import_family() {
    static constexpr CommandRow kRows[] = {
        group("import", "Import existing agent configs into the working copy"),
        {"import telegraf", "Turn a Telegraf config directory into layers", LocalStage,
         &ImportTelegrafArgs::augment_args, &run_import_telegraf},
        {"import vector", "Turn a Vector config file or config directory into layers", LocalStage,
         &ImportVectorArgs::augment_args, &run_import_vector},
        {"import logstash", "Turn a Logstash pipeline config file or directory into layers", LocalStage,
         &ImportLogstashArgs::augment_args, &run_import_logstash},
        {"import alloy", "Turn an Alloy config file, or a directory Alloy loads as one, into a layer", LocalStage,
         &ImportVectorArgs::augment_args, &run_import_alloy},
        {"import otelcol", "Turn an OpenTelemetry Collector YAML config file into a layer", LocalStage,
         &ImportVectorArgs::augment_args, &run_import_otelcol},
        {"import hiera",
         "Turn a Hiera 5 hierarchy's telegraf::* data into Telegraf layers, a precedence band per level", LocalStage,
         &ImportHieraArgs::augment_args, &run_import_hiera_command},
        {"import filebeat",
         "Turn filebeat.yml, or a directory of Filebeat instances of one host, into an Elastic Agent layer with routes",
         LocalStage, &ImportVectorArgs::augment_args, &run_import_filebeat},
        {"import winlogbeat",
         "Turn winlogbeat.yml, or a directory of Winlogbeat instances of one host, into an Elastic Agent layer with "
         "routes",
         LocalStage, &ImportVectorArgs::augment_args, &run_import_winlogbeat},
    };
    return kRows;
}

}  // namespace wm::commands
