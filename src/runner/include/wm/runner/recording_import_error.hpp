#pragma once
// The failure of turning a browser recording into a Test document.

#include <string>

namespace wm::runner {

struct RecordingImportError {
    enum class Kind {
        Recording,  // the recording cannot be imported
        Test,       // the options or a generated document are not acceptable
    };
    Kind kind = Kind::Recording;
    std::string text;

    static RecordingImportError recording(std::string text) { return {Kind::Recording, std::move(text)}; }
    static RecordingImportError test(std::string text) { return {Kind::Test, std::move(text)}; }

    // "invalid recording: {}" or "invalid test: {}".
    std::string display_text() const;
    // The variant's name: "Recording" or "Test".
    const char* variant_name() const;
};

}  // namespace wm::runner
