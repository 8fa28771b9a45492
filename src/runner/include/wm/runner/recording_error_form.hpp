#pragma once
// Diagnostic form of the recording-import error: "Recording(\"text\")" or "Test(\"text\")".

#include <string>

#include "wm/runner/recording_import_error.hpp"

namespace wm::runner {

// Declared beside the type's namespace so that output::debug_text finds it.
void fmt_debug(std::string& out, const RecordingImportError& error);

}  // namespace wm::runner
