#pragma once
// `wendlectl spec pull [DIR] [--revision N]`: writes the spec tree of one
// revision (the latest by default) into a directory and makes it a working
// copy. It refuses to overwrite local work: a working copy with changes, a
// directory inside a working copy, a plain directory that holds spec files.

#include <cstdint>
#include <optional>
#include <string>

#include "wm/core/interrupt.hpp"

namespace wm::api {
class ApiClient;
}

namespace wm::output {
struct OutputContext;
}

namespace wm::commands {

struct PullArgs {
    std::optional<std::string> dir;
    std::optional<std::int64_t> revision;
};

// Prints "r{revision}: {files} files in {dir}" (or its JSON object) and
// returns 0; throws wm::Error.
int run_spec_pull_command(const output::OutputContext& ctx, api::ApiClient& client, const PullArgs& args,
                          Interrupt& interrupt = process_interrupt());

}  // namespace wm::commands
