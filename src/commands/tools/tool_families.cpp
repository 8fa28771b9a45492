// `wendlectl telegraf-parse`, `vector-vrl` and `catalog`: the rows, the
// grammar of each command and its handler, which reads the arguments into the
// command's record and runs it.

#include "wm/commands/call.hpp"
#include "wm/commands/catalog.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/telegraf_parse.hpp"
#include "wm/commands/vector_vrl.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::optional<std::string>> kVersion{"version"};

std::vector<std::filesystem::path> paths_of(const std::vector<std::string>& texts) {
    return {texts.begin(), texts.end()};
}

// --- telegraf-parse ----------------------------------------------------------

constexpr ArgKey<std::string> kParser{"parser"};
constexpr ArgKey<std::string> kConfig{"config"};
constexpr ArgKey<std::optional<std::string>> kMetricName{"metric_name"};
constexpr ArgKey<std::optional<std::string>> kTime{"time"};
constexpr ArgKey<std::vector<std::string>> kSamples{"samples"};

void telegraf_parse_grammar(cli::Command& cmd) {
    cmd.arg(kVersion.arg().long_name("version").value_name("VERSION").help(
        "Telegraf version (default: the most common among the tenant's Telegraf agents)"));
    cmd.arg(kParser.arg().long_name("parser").value_name("PARSER").required().help("Parser (data_format), e.g. json_v2"));
    cmd.arg(kConfig.arg().long_name("config").value_name("CONFIG").required().path_value().help("Parser config (TOML)"));
    cmd.arg(kMetricName.arg().long_name("metric-name").value_name("METRIC_NAME"));
    cmd.arg(kTime.arg().long_name("time").value_name("TIME").help("Time for metrics without a timestamp (RFC 3339)"));
    cmd.arg(kSamples.arg().value_name("SAMPLES").num_args(0, 0).path_value());
}

int run_telegraf_parse(Call& call) {
    TelegrafParseArgs args;
    args.version = call.arg(kVersion);
    args.parser = call.arg(kParser);
    args.config = call.arg(kConfig);
    args.metric_name = call.arg(kMetricName);
    args.time = call.arg(kTime);
    args.samples = paths_of(call.arg(kSamples));
    return run_telegraf_parse_command(args, call);
}

// --- vector-vrl --------------------------------------------------------------

constexpr ArgKey<std::string> kProgram{"program"};
constexpr ArgKey<std::optional<std::string>> kTimezone{"timezone"};
constexpr ArgKey<std::vector<std::string>> kTables{"tables"};
constexpr ArgKey<std::vector<std::string>> kEvents{"events"};

void vector_vrl_grammar(cli::Command& cmd) {
    cmd.arg(kVersion.arg().long_name("version").value_name("VERSION").help(
        "Vector version (default: the most common among the tenant's Vector agents)"));
    cmd.arg(kProgram.arg().long_name("program").value_name("PROGRAM").required().path_value().help(
        "The VRL program (the `source` of a remap transform)"));
    cmd.arg(kTime.arg().long_name("time").value_name("TIME").help(
        "What now() returns (RFC 3339; default: the current time)"));
    cmd.arg(kTimezone.arg().long_name("timezone").value_name("TIMEZONE").help(
        "Timezone for functions taking one (IANA name; default UTC)"));
    cmd.arg(kTables.arg().long_name("table").value_name("NAME=FILE").action(cli::ArgAction::Append).help(
        "An enrichment table NAME=FILE: a JSON array of row objects, or CSV with a header line (repeatable)"));
    cmd.arg(kEvents.arg().value_name("EVENTS").num_args(0, 0).path_value().help(
        "Event files: a JSON array, one JSON value, or JSON lines"));
}

int run_vector_vrl(Call& call) {
    VectorVrlArgs args;
    args.version = call.arg(kVersion);
    args.program = call.arg(kProgram);
    args.time = call.arg(kTime);
    args.timezone = call.arg(kTimezone);
    args.tables = call.arg(kTables);
    args.events = paths_of(call.arg(kEvents));
    return run_vector_vrl_command(args, call);
}

// --- catalog -----------------------------------------------------------------

constexpr ArgKey<AgentKind> kKind{"kind"};
constexpr ArgKey<std::string> kPlugin{"plugin"};
constexpr ArgKey<std::string> kQuery{"query"};

void show_grammar(cli::Command& cmd) {
    cmd.arg(value_enum<AgentKind>(kKind.arg()).value_name("KIND").required());
    cmd.arg(kPlugin.arg().value_name("PLUGIN").required().help("SECTION.PLUGIN, e.g. inputs.cpu"));
    cmd.arg(kVersion.arg().long_name("version").value_name("VERSION"));
}

int run_show(Call& call) {
    return run_catalog_show({call.arg(kKind), call.arg(kPlugin), call.arg(kVersion)}, call);
}

void search_grammar(cli::Command& cmd) {
    cmd.arg(kQuery.arg().value_name("QUERY").required());
    cmd.arg(value_enum<AgentKind>(kKind.arg()).long_name("kind").value_name("KIND").default_value("telegraf"));
    cmd.arg(kVersion.arg().long_name("version").value_name("VERSION"));
}

int run_search(Call& call) {
    return run_catalog_search({call.arg(kQuery), call.arg(kKind), call.arg(kVersion)}, call);
}

constexpr auto LocalRead = CommandEffect::LocalRead;
constexpr auto RemoteRead = CommandEffect::RemoteRead;

}  // namespace

Family telegraf_parse_family() {
    static constexpr CommandRow kRows[] = {
        {"telegraf-parse", "Run a Telegraf parser on samples in local wasm", LocalRead, &telegraf_parse_grammar,
         &run_telegraf_parse},
    };
    return kRows;
}

Family vector_vrl_family() {
    static constexpr CommandRow kRows[] = {
        {"vector-vrl", "Run a VRL program (a remap source) on events in local wasm", LocalRead, &vector_vrl_grammar,
         &run_vector_vrl},
    };
    return kRows;
}

Family catalog_family() {
    static constexpr CommandRow kRows[] = {
        group("catalog", "Plugins and options of the catalog"),
        {"catalog show", "A plugin: options, schema, sample and docs", RemoteRead, &show_grammar, &run_show},
        {"catalog search", "Search plugins", RemoteRead, &search_grammar, &run_search},
    };
    return kRows;
}

}  // namespace wm::commands
