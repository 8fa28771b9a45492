// `wendlectl test import-chrome NAME FILE`: its grammar and record. The
// conversion is not part of this build yet: the command ends in
// run_import_chrome.

#include "test/test_rows.hpp"
#include "wm/commands/args.hpp"
#include "wm/commands/families.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::string> kName{"name"};
constexpr ArgKey<std::filesystem::path> kFile{"file"};
constexpr ArgKey<std::optional<std::string>> kOwner{"owner"};
constexpr ArgKey<std::optional<std::string>> kSelector{"selector"};
constexpr ArgKey<std::optional<std::string>> kInterval{"interval"};

}  // namespace

// test import-chrome NAME FILE [--owner OWNER] [--selector SELECTOR] [--interval INTERVAL]
void import_chrome_grammar(cli::Command& cmd) {
    cmd.arg(kName.arg().value_name("NAME").required());
    cmd.arg(kFile.arg().value_name("FILE").required().path_value());
    cmd.arg(kOwner.arg().long_name("owner").value_name("OWNER").help("Owner team (default: a placeholder to fill in)"));
    cmd.arg(kSelector.arg().long_name("selector").value_name("SELECTOR").help(
        "The monitor's runner selector in the short form (needs --interval)"));
    cmd.arg(kInterval.arg().long_name("interval").value_name("INTERVAL").help(
        "Also write a Monitor that runs the test at this interval"));
    cmd.group(cli::ArgGroup{"ImportChrome", {"name", "file", "owner", "selector", "interval"}, false, true});
}

int run_import_chrome(Call& call) { return run_unavailable(call); }

TestCommand::ImportChrome read_import_chrome(const cli::ArgMatches& matches) {
    return {kName.read(matches), kFile.read(matches), kOwner.read(matches), kSelector.read(matches),
            kInterval.read(matches)};
}

}  // namespace wm::commands
