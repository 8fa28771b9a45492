#pragma once
// Browser recordings exported by the Chrome DevTools Recorder turned into a
// Test document with a generated test-API script, and on request a Monitor
// that runs it. The conversion is pure: the caller reads and parses the
// recording file, writes the returned documents and reports the warnings.
//
// What cannot be translated leaves a "// TODO(import): ..." line in the script
// and a warning; the script always ends with a placeholder assertion. Recorded
// password values are never copied into the script, the documents or the
// warnings; they are counted in `dropped_passwords`. Both documents are
// validated as files of the spec tree, and the script is vetted by the test
// script check, whose messages become warnings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The full JSON header: the options hold a JSON value.
#include "wm/core/json.hpp"
#include "wm/core/result.hpp"
#include "wm/runner/recording_import_error.hpp"

namespace wm::runner {

// The owner written when the user names none.
inline constexpr std::string_view kDefaultRecordingOwner = "unowned";

struct RecordingImportOptions {
    std::string name;   // of the Test and of the Monitor
    std::string owner;  // metadata.owner of both documents
    // With an interval a Monitor is written; the text is its interval, unparsed.
    std::optional<std::string> interval;
    // The Monitor's label selector in its JSON form; only with an interval.
    std::optional<Json> selector;
};

// A literal value the script types into a field.
struct TypedValue {
    std::uint32_t line = 0;  // 1-based line of the app.fill call in the script
    std::string selector;    // the selector's object literal
    std::uint64_t length = 0;  // characters (Unicode scalar values) of the value
    bool operator==(const TypedValue&) const = default;
};

// A generated document: its path in the spec tree and its canonical text.
struct GeneratedDocument {
    std::string path;
    std::string text;
};

struct ImportedRecording {
    std::string test_path;  // "tests/{name}.toml"
    std::string test_text;  // canonical
    std::optional<GeneratedDocument> monitor;  // "monitors/{name}.toml"
    std::vector<std::string> warnings;         // in the order they arose
    std::vector<TypedValue> typed_values;
    std::uint32_t dropped_passwords = 0;
};

// A value, or the error that stopped the import.
template <class T>
class [[nodiscard]] ImportOr : public ValueOr<T, RecordingImportError> {
public:
    using ValueOr<T, RecordingImportError>::ValueOr;
    const RecordingImportError& error() const { return this->error_value(); }
};
using RecordingImportResult = ImportOr<ImportedRecording>;

// Fails, with no documents, on an invalid name, a selector without an
// interval, a recording without a `steps` array or without a navigate step,
// and a generated document that does not validate.
RecordingImportResult import_chrome_recording(const RecordingImportOptions& options, const Json& recording);

// The warnings of the import as the command reports them: without an owner
// given by the user, "metadata.owner is unowned: set the owning team" first;
// then the conversion's warnings; then one line per typed value.
std::vector<std::string> recording_import_warnings(const ImportedRecording& imported, bool owner_given);

}  // namespace wm::runner
