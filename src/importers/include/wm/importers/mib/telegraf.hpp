#pragma once
// Telegraf inputs.snmp options for chosen MIB objects, with numeric OIDs so
// that the agent needs no MIB files. The text is a fragment of a Telegraf
// layer document: fields for scalars (polled at instance 0), then one table
// block per table with its index as tags and its columns as table fields.

#include <span>
#include <string>
#include <string_view>

#include "wm/core/expected.hpp"
#include "wm/importers/mib/model.hpp"

namespace wm::importers::mib {

// The options for the named objects (each NAME or MODULE::NAME, the first
// such object in the set's order) under the instance key, or the
// UnknownObjects error. A node brings in its tables and readable scalars, a
// table, row or column its table; a later column request narrows a table to
// the named columns, a later whole-table request widens it again.
Expected<std::string> write_telegraf_snmp_options(const MibSet& set, std::span<const std::string> names,
                                                  std::string_view instance_key);

enum class TelegrafFieldForm { Field, TableField };

// Appends one field block under `header`: name, OID (".0" added for a
// field), is_tag for a text column, an address conversion, a comment with
// the syntax and units, and an empty line.
void write_telegraf_field(std::string& out, std::string_view header, const MibObject& object,
                          TelegrafFieldForm form);

// A TOML basic string: quotes and backslashes escaped, \b \t \n \f \r, and
// \u00XX for the other control characters and DEL.
std::string quote_string(std::string_view text);

}  // namespace wm::importers::mib
