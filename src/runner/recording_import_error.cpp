#include "wm/runner/recording_import_error.hpp"

namespace wm::runner {

std::string RecordingImportError::display_text() const {
    return (kind == Kind::Recording ? "invalid recording: " : "invalid test: ") + text;
}

const char* RecordingImportError::variant_name() const { return kind == Kind::Recording ? "Recording" : "Test"; }

}  // namespace wm::runner
