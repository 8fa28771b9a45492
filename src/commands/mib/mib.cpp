// `wendlectl mib`: the MIB reader of the importers driven from the command line.

#include "wm/commands/mib.hpp"

#include <string>
#include <vector>

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/error.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/mib/telegraf.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/status_rows.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace mib = importers::mib;

namespace {

constexpr ArgKey<std::vector<std::string>> kFiles{"files"};
constexpr ArgKey<std::vector<std::string>> kObjects{"objects"};
constexpr ArgKey<bool> kTelegraf{"telegraf"};
constexpr ArgKey<std::string> kInstance{"instance"};

// The file's text with invalid UTF-8 replaced by U+FFFD.
std::string read_mib_file(const std::filesystem::path& path) {
    Expected<std::string> bytes = read_file_bytes(path);
    if (!bytes) throw std::move(bytes).error().wrap(display_path(path));
    if (!utf8::is_valid(*bytes)) return utf8::lossy(*bytes);
    return std::move(bytes).value();
}

int run_mib(Call& call) { return run_mib_command(MibArgs::from_arg_matches(call.args()), call.out()); }

}  // namespace

void MibArgs::augment_args(cli::Command& cmd) {
    cmd.arg(kFiles.arg()
                .value_name("FILES")
                .num_args(0, 0)
                .path_value()
                .help("MIB files; names resolve across them and the SNMPv2-SMI roots"));
    cmd.arg(kObjects.arg()
                .long_name("object")
                .value_name("NAME")
                .action(cli::ArgAction::Append)
                .help("Only these objects and those below them; with --telegraf, the objects to poll"));
    cmd.arg(kTelegraf.arg()
                .long_name("telegraf")
                .action(cli::ArgAction::SetTrue)
                .help("Print inputs.snmp options with numeric OIDs for the objects"));
    cmd.arg(kInstance.arg()
                .long_name("instance")
                .value_name("KEY")
                .default_value("inputs.snmp")
                .help("Instance key of the printed options"));
}

MibArgs MibArgs::from_arg_matches(const cli::ArgMatches& matches) {
    return MibArgs{kObjects.read(matches), kTelegraf.read(matches), kInstance.read(matches), kFiles.read(matches)};
}

int run_mib_command(const MibArgs& args, output::OutputContext& ctx) {
    std::vector<std::string> texts;
    texts.reserve(args.files.size());
    for (const std::string& file : args.files) texts.push_back(read_mib_file(ctx.cwd / file));
    std::vector<mib::MibSource> sources;
    sources.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) sources.push_back({args.files[i], texts[i]});

    const mib::MibSet set = mib::parse_mib_module(sources);
    const std::vector<const mib::MibObject*> selected = mib::select_mib_objects(set, args.objects).or_throw();
    std::optional<std::string> telegraf;
    if (args.telegraf) {
        if (args.objects.empty()) throw Error::usage("--telegraf needs --object NAME");
        telegraf = mib::write_telegraf_snmp_options(set, args.objects, args.instance).or_throw();
    }
    // Names come from the files: made visible so they cannot drive the terminal.
    for (const std::string& note : mib::ambiguous_name_notes(set, args.objects)) {
        ctx.eprintln(output::visible_text(note));
    }
    for (const mib::UnresolvedDefinition& definition : set.unresolved) {
        ctx.eprintln(output::visible_text(mib::unresolved_line(definition)));
    }

    if (ctx.json) {
        std::string out;
        mib::append_mib_listing_json(out, set, selected, telegraf ? &*telegraf : nullptr);
        out += '\n';
        ctx.write_str(out);
    } else if (telegraf) {
        ctx.write_str(*telegraf);
    } else {
        std::vector<output::TableRow> rows;
        rows.reserve(selected.size());
        for (const mib::MibObject* object : selected) rows.push_back(output::mib_object_row(mib::mib_object_json(*object)));
        ctx.write_str(output::format_table({"NAME", "OID", "KIND", "SYNTAX", "ACCESS", "UNITS"}, rows));
    }
    return kExitSuccess;
}

Family mib_family() {
    static constexpr CommandRow kRows[] = {
        {"mib", "Numeric OIDs of SNMP MIB files; inputs.snmp options for chosen objects", CommandEffect::LocalRead,
         &MibArgs::augment_args, &run_mib},
    };
    return kRows;
}

}  // namespace wm::commands
