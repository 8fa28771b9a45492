#pragma once
// The pieces of the canonical writer that write into a sink.

#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "text_sink.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/spec/canonical.hpp"

namespace wm::spec::canonical {

// The collected comments, with a quick answer for the many paths that have none.
class CommentLookup {
public:
    explicit CommentLookup(const SourceComments& comments);

    const std::vector<std::string>* leading(const CommentPath& path) const;
    const std::string* end_of_line(const CommentPath& path) const;
    const std::vector<std::string>& trailing() const { return comments_.trailing; }

private:
    bool may_have(const CommentPath& path) const;

    const SourceComments& comments_;
    std::unordered_set<std::string_view> last_segments_;  // of every path that has a comment
};

// The inline text of a value (format_inline_value) into the sink; stops early
// once the sink has stopped.
void append_inline_value(TextSink& out, const Json& value);
// `{ k = v, ... }` in ordered_table_keys order.
void append_inline_table_ordered(TextSink& out, const Json& table, std::span<const std::string_view> order);
void append_key(TextSink& out, std::string_view key);

// Appends the entries and the sections of `table`. The header path is the
// table's place without array indexes (for [section] headers), the comment
// path the same with indexes (for comments and key orders).
void write_table_body(TextSink& out, CommentPath& header_path, CommentPath& comment_path, const Json& table,
                      std::span<const std::string_view> order, bool compact, const CommentLookup& comments);

// One plain entry: its leading comment lines, `key = value`, its end-of-line
// comment. `path` is the entry's comment path (ending with the key).
void write_entry_line(TextSink& out, const CommentPath& path, std::string_view key, const Json& value,
                      bool declaration, const CommentLookup& comments);

// The canonical text of a document (write_canonical_document) into a sink.
void write_document(TextSink& out, const Json& document, SpecKind kind, const SourceComments& comments);

}  // namespace wm::spec::canonical
