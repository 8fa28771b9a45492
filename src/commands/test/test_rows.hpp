#pragma once
// The grammar and handlers of `test explore` and `test import-chrome`, which
// live in files of their own and join the rows of test_family().

#include "wm/cli/cli.hpp"
#include "wm/commands/test.hpp"

namespace wm::commands {

class Call;

// test explore start, do, snapshot (and stop: --session alone).
void explore_start_grammar(cli::Command& cmd);
void explore_do_grammar(cli::Command& cmd);
void explore_snapshot_grammar(cli::Command& cmd);
void explore_session_grammar(cli::Command& cmd);
// Every `test explore` subcommand; call.path() tells which.
int run_explore(Call& call);

void import_chrome_grammar(cli::Command& cmd);
int run_import_chrome(Call& call);
TestCommand::ImportChrome read_import_chrome(const cli::ArgMatches& matches);

}  // namespace wm::commands
