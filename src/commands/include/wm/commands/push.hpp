#pragma once
// Pushes of a local file that replace records on the server: an inventory
// connection's records (`inventory push`) and a pushed target set's targets
// (`targets push`). Both send the file the same way and read the answer the
// same way; each family names its own path.

#include <filesystem>
#include <string_view>

#include "wm/core/json_fwd.hpp"

namespace wm::commands {

class Call;

// POSTs the file to "{base_path}/push" ("?dry_run=true" added for a dry run)
// and prints what it did; returns the exit code.
//
// The file is joined onto the context's directory (an absolute FILE is kept)
// and read whole as UTF-8 before anything is sent ("{joined path}: {error}"
// otherwise). It goes out unchanged, as "text/csv" when its extension is
// "csv" in any ASCII case, else as "application/json", with an idempotency
// key. The answer is one JSON value; an empty body is null, any other text
// that is not JSON fails as "reading the push answer: {reader error}".
//
// A dry run prints the effect, plus the "would be held" line when the
// answer's "exceeded" is a non-empty array, and then ends with 3. Otherwise
// the created run is printed, and a run whose "state" is exactly "held" ends
// with 3. Output comes first in both modes; 3 is a result, not an error.
int push_file(const Call& call, std::string_view base_path, const std::filesystem::path& file, bool dry_run);

// The answer's "exceeded" is an array with at least one element.
bool push_would_be_held(const Json& reply);
// The run's "state" is exactly "held".
bool run_is_held(const Json& run);

}  // namespace wm::commands
