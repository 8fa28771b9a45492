#pragma once
// A test run's evidence saved on disk: `test run-show --evidence` and the
// evidence of failed suite-run tries.

#include <filesystem>
#include <string>
#include <vector>

#include "wm/core/json_fwd.hpp"

namespace wm::api {
class ApiClient;
}

namespace wm {
class Interrupt;
}

namespace wm::commands {

// Where one element of a run's "evidence" is stored below the evidence
// directory: "frames/0007.png" for a frame, "trace.json", "console.txt" and
// "network.{ext}" for those kinds, "{idx}-{kind}.{ext}" for any other kind
// that is a plain name (1 to 64 ASCII letters, digits, ".", "_" and "-", not
// "." or ".."), else "{idx}-evidence.{ext}". The extension follows the exact
// media type (json, jpg, png, txt, html), else "bin".
std::string evidence_file_name(const Json& element);

// Fetches every element of the run record's "evidence" in order and stores it
// in `directory` (made with its parents) under evidence_file_name, replacing
// what is there without following a link; the written paths in order.
std::vector<std::filesystem::path> download_run_evidence(api::ApiClient& client, Interrupt& interrupt,
                                                         const std::filesystem::path& directory,
                                                         const std::string& run_id, const Json& run);

}  // namespace wm::commands
