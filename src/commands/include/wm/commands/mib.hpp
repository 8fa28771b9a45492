#pragma once
// `wendlectl mib`: SNMP MIB files read offline. Every object's name resolves
// to its numeric OID across the given files and the SNMPv2-SMI roots; the
// objects are listed (table or JSON), or with --telegraf the inputs.snmp
// options that poll the chosen objects are printed. The command is the row of
// mib_family() (families.hpp); this is its argument record.

#include <string>
#include <vector>

#include "wm/cli/cli.hpp"

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

struct MibArgs {
    std::vector<std::string> objects;  // --object, in the order given
    bool telegraf = false;
    std::string instance = "inputs.snmp";
    std::vector<std::string> files;  // in the order given

    static void augment_args(cli::Command& cmd);
    static MibArgs from_arg_matches(const cli::ArgMatches& matches);
};

// Reads the files (relative ones from ctx.cwd), reports the definitions left
// unresolved on standard error and prints the listing or the options; 0, or
// throws: "{path}: {system error}" for a file that cannot be read, a usage
// error for an unknown --object or --telegraf without --object.
int run_mib_command(const MibArgs& args, output::OutputContext& ctx);

}  // namespace wm::commands
