#pragma once
// The grammar and handlers of `test explore` and `test import-chrome`, which
// live in files of their own and join the rows of test_family().

#include <optional>
#include <string>
#include <string_view>

#include "wm/cli/cli.hpp"
#include "wm/core/json_fwd.hpp"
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
// The handler of one parsed `test explore` command: 0, or 3 for a reply whose
// result is not "passed" and for a Test file whose target cannot be resolved.
int run_test_explore_command(const Call& call, const ExploreCommand& command);
// The --session text as given; else the one open session's id. Fails when
// there is none or more than one.
std::string pick_explore_session(const Call& call, const std::optional<std::string>& session);
// "WIDTHxHEIGHT" (or "X"): two unsigned 32-bit decimals, each with an
// optional "+", as {"width", "height"}; else viewport_format_error.
Json parse_viewport(std::string_view text);

void import_chrome_grammar(cli::Command& cmd);
int run_import_chrome(Call& call);
TestCommand::ImportChrome read_import_chrome(const cli::ArgMatches& matches);

}  // namespace wm::commands
