#pragma once
// The pieces of the canonical writer that write into a sink.

#include <span>
#include <string_view>

#include "text_sink.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/spec/canonical.hpp"

namespace wm::spec::canonical {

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
                      std::span<const std::string_view> order, bool compact, const SourceComments& comments);

// One plain entry: its leading comment lines, `key = value`, its end-of-line
// comment. `path` is the entry's comment path (ending with the key).
void write_entry_line(TextSink& out, const CommentPath& path, std::string_view key, const Json& value,
                      bool declaration, const SourceComments& comments);

// The canonical text of a document (write_canonical_document) into a sink.
void write_document(TextSink& out, const Json& document, SpecKind kind, const SourceComments& comments);

}  // namespace wm::spec::canonical
