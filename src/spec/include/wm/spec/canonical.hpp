#pragma once
// The canonical TOML text of a spec document: apiVersion and kind first, then
// [metadata] and [spec] with each record's keys in a fixed order, small and
// reference tables inline, larger ones as sections, and the comments of the
// source text carried over to the keys they stood at. Two texts that hold the
// same document and the same comments have the same canonical text, byte for
// byte: the working copy tells an edited file from a reformatted one by it.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"

namespace wm::spec {

// A place in a document: key names from the top, and the element index (in
// decimal) for each element of an array of tables: {"spec", "cases", "0"}.
using CommentPath = std::vector<std::string>;

// The comments of a source text. A comment is its text from '#' to the end of
// the line, blanks around it removed.
struct SourceComments {
    // Comment lines after the last item of the file.
    std::vector<std::string> trailing;
    // Comment lines that stood before a key or a [table] / [[array]] header.
    std::map<CommentPath, std::vector<std::string>> leading;
    // The comment after a key's value, on the line where the value ends.
    std::map<CommentPath, std::string> end_of_line;

    bool empty() const { return trailing.empty() && leading.empty() && end_of_line.empty(); }
};

// Reads the comments of a spec file's text:
// - a key's leading comments are the comment lines between the end of the
//   previous item's line and the key; for a dotted key they belong to its last
//   segment (path metadata, labels, tier for `labels.tier = ...`);
// - a header's leading comments are those before it; text after a header on
//   its line is dropped;
// - a value's end-of-line comment follows it on the line where it ends
//   (after a multi-line array: after the closing bracket);
// - comments inside inline tables and arrays are dropped.
// Header and dotted keys are decoded, and elements of arrays of tables are
// numbered per parent element. Never fails: a text it cannot follow gives no
// comments at all. Linear in the text.
SourceComments collect_source_comments(std::string_view text);

// The canonical text of a document's JSON form (apiVersion, kind, metadata,
// spec; other top-level keys are not written) of kind `kind`, with `comments`
// at their keys. A comment whose path the document lacks is not written.
// Empty for a value that is not an object.
std::string write_canonical_document(const Json& document, SpecKind kind, const SourceComments& comments);

}  // namespace wm::spec
