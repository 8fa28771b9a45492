#pragma once
// Value-level rules of the canonical TOML text: the one-line text of every
// value (also how the explain view shows values), and whether an entry of a
// table is written as a `key = value` line or set aside as a section.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/spec/canonical.hpp"

namespace wm::spec {

// One line of TOML: null as "", integers in full decimal, floats positional
// (format_float_value), strings by format_string_value, arrays as [a, b],
// tables as { k = v } in byte order of their keys, except parameter
// references (param, each, format first) and target-set references
// (targets, where, format first); the empty table is {}.
std::string format_inline_value(const Json& value);
// `{ k = v, ... }` with the keys in ordered_table_keys order.
std::string format_inline_table_ordered(const Json& table, std::span<const std::string_view> order);
// The names of `order` that the table holds, in that order, then its other
// keys in byte order.
std::vector<std::string_view> ordered_table_keys(const Json& table, std::span<const std::string_view> order);

// Bare when the key is non-empty ASCII letters, digits, '-' and '_', else a basic string.
std::string format_key(std::string_view key);
std::string format_basic_string(std::string_view text);
// A basic string, or a multi-line literal string ('''\n...''') for a text
// with a line feed that a literal string can hold unchanged.
std::string format_string_value(std::string_view text);
// The shortest round-trip decimal, never with an exponent, with ".0" on whole values.
std::string format_float_value(double value);

// A table that stands for a reference: it holds secretRef, or param, or
// each = true, or a string targets, or is exactly { label = ... }. Never the
// empty table.
bool is_reference_table(const Json& table);
// Whether the table under `key` is written inline; `compact` lets small
// tables (at most 4 entries, 80 bytes) stay inline.
bool keeps_table_inline(std::string_view key, const Json& table, bool compact);
// Whether a parameter declaration is written inline: no table values, no
// arrays of plain tables, at most 120 bytes.
bool declaration_fits_inline(const Json& declaration);

// The key order of an inline parameter declaration.
std::span<const std::string_view> declaration_key_order();

enum class EntryPlacement {
    Plain,        // key = value
    Declaration,  // key = value, a parameter declaration in its key order
    Section,      // [header] or [[header]]
};

// Where the entry (key, value) of the table at `table_path` goes, under that
// table's `compact` flag.
EntryPlacement place_entry(std::string_view key, const Json& value, const CommentPath& table_path, bool compact);

}  // namespace wm::spec
