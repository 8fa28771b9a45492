#pragma once
// The dispatcher: runs every command but `login` and `context` with an output
// context, prints a failure and returns the exit code. It never throws.
//
// Its steps are open for tests: preparing the output context (configuration,
// context, API client), running one handler, and the error report.

#include <optional>

#include "wm/api/env_settings.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/process_io.hpp"
#include "wm/commands/root.hpp"
#include "wm/core/error.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {

int dispatch_command(Cli cli, ProcessIo io, const api::EnvSettings& env);

// Loads the configuration, resolves the context (the global --context) and
// builds the API client, then moves the streams of `io` into a new output
// context with `json` and `no_wait` set from `global`. On failure it writes
// "error: {full text}" to the standard error of `io` and returns nothing (the
// command then ends with exit code 1).
std::optional<output::OutputContext> prepare_output_context(const Global& global, ProcessIo& io,
                                                            const api::EnvSettings& env);

// The handler of the chosen command's row, run with a call context over
// `ctx`; it throws what the handler throws.
int run_command(const Command& command, output::OutputContext& ctx);

// Runs `handler` (null for login and context, which fail with a usage error),
// reports a failure, flushes standard output and returns the exit code.
int run_handler(Handler handler, Call& call);

// The report of a failed handler: for an API error anywhere in the chain, its
// body as JSON on standard output under --output json, "error: " and the API
// error's text, and one line per diagnostic indented by two blanks; any other
// error as "error: " and its full text. Failed writes are ignored.
void report_command_error(const Error& error, const output::OutputContext& ctx);

}  // namespace wm::commands
