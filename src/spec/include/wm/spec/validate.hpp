#pragma once
// The one road by which a spec file is accepted: its path in the spec tree,
// its TOML text, the typed document, the rules of every document and of its
// kind, and the canonical text, which may be at most 1 MiB. A refusal is the
// list of findings; the first refusal on the road (path, syntax, reading,
// size) is one finding, the rules give all of theirs, sorted by message.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wm/core/diagnostic.hpp"
#include "wm/core/kinds.hpp"
#include "wm/core/result.hpp"
#include "wm/spec/document.hpp"

namespace wm::spec {

inline constexpr std::size_t kMaxCanonicalBytes = 1'048'576;
// Spec file paths are at most this long.
inline constexpr std::size_t kMaxSpecPathBytes = 1'024;

// An accepted spec file.
struct ValidatedSpecFile {
    SpecDocument document;
    std::string path;       // the spec file path, as given
    std::string canonical;  // the canonical text, at most kMaxCanonicalBytes
};

// A value, or the findings that refuse it (never an empty list). A refusal is
// an answer, not an error: callers show the findings.
template <class T>
class [[nodiscard]] FindingsOr : public ValueOr<T, std::vector<Diagnostic>> {
public:
    using ValueOr<T, std::vector<Diagnostic>>::ValueOr;

    const std::vector<Diagnostic>& diagnostics() const& { return this->error_value(); }
    std::vector<Diagnostic>&& diagnostics() && { return std::move(*this).error_value(); }
};

// Validates one spec file: `path` relative to the root of the spec tree with
// "/" between directories (layers/web.toml), `text` the file's contents.
FindingsOr<ValidatedSpecFile> validate_spec_file(std::string_view path, std::string_view text);
// The canonical text of an accepted file, or the same findings.
FindingsOr<std::string> canonicalize_spec_file(std::string_view path, std::string_view text);

// 5 to 1,024 bytes of valid UTF-8 ending in ".toml", not starting with "/",
// no empty piece between slashes and none starting with ".", no control
// character and no backslash.
bool is_valid_spec_path(std::string_view path);

// The rules of one document, unsorted, in the order they ran: name, owner,
// directory and labels, then the rules of the document's kind.
std::vector<Diagnostic> validate_spec_document(std::string_view path, const SpecDocument& document);

// "layers/", "policies/rollout/", "streams/", ...: where files of a kind live.
std::string_view kind_directory(SpecKind kind);

// Orders findings by message, byte by byte; equal messages keep their order.
void sort_findings(std::vector<Diagnostic>& findings);

}  // namespace wm::spec
