#include "wm/importers/mib/telegraf.hpp"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

#include "wm/core/toml_string.hpp"

namespace wm::importers::mib {

namespace {

bool is_readable(const MibObject& object) {
    return object.access != "not-accessible" && object.access != "accessible-for-notify";
}

// The syntax up to the first space or "(".
std::string_view first_syntax_word(const MibObject& object) {
    if (!object.syntax) return {};
    const std::string_view syntax = *object.syntax;
    return syntax.substr(0, std::min(syntax.find_first_of(" ("), syntax.size()));
}

// A comment must stay on its line: control characters (but tab) become spaces.
void append_comment_text(std::string& out, std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += (byte < 0x20 && c != '\t') || byte == 0x7F ? ' ' : c;
    }
}

// The first table in the set's order at or above `object`.
const MibObject* containing_table(const MibSet& set, const MibObject& object) {
    const std::string_view oid = object.oid;
    for (std::size_t end = 0; end <= oid.size(); ++end) {
        if (end < oid.size() && oid[end] != '.') continue;
        const std::string_view prefix = oid.substr(0, end);
        for (const MibObject& candidate : mib_subtree(set, prefix)) {
            if (candidate.oid != prefix) break;
            if (candidate.kind == MibObjectKind::Table) return &candidate;
        }
    }
    return nullptr;
}

}  // namespace

std::string quote_string(std::string_view text) { return toml_string::basic_string(text); }

void write_telegraf_field(std::string& out, std::string_view header, const MibObject& object,
                          TelegrafFieldForm form) {
    out += header;
    out += "\nname = ";
    out += quote_string(object.name);
    out += "\noid = ";
    out += quote_string(form == TelegrafFieldForm::Field ? object.oid + ".0" : object.oid);
    out += '\n';
    const std::string_view word = first_syntax_word(object);
    if (form == TelegrafFieldForm::TableField && (word == "DisplayString" || word == "SnmpAdminString")) {
        out += "is_tag = true\n";
    }
    if (word == "IpAddress") out += "conversion = \"ipaddr\"\n";
    if (word == "MacAddress" || word == "PhysAddress") out += "conversion = \"hwaddr\"\n";
    const bool has_syntax = object.syntax && !object.syntax->empty();
    if (has_syntax || object.units) {
        out += "# ";
        if (has_syntax) append_comment_text(out, *object.syntax);
        if (has_syntax && object.units) out += "; ";
        if (object.units) {
            out += "units: ";
            append_comment_text(out, *object.units);
        }
        out += '\n';
    }
    out += '\n';
}

Expected<std::string> write_telegraf_snmp_options(const MibSet& set, std::span<const std::string> names,
                                                  std::string_view instance_key) {
    if (auto error = unknown_objects(set, names)) return std::move(*error);

    std::vector<const MibObject*> fields;
    // Table (ordered by its place in the set) to the names of its chosen columns;
    // no names means every column.
    std::map<const MibObject*, std::vector<std::string_view>> tables;
    for (const std::string& name : names) {
        const MibObject& object = *find_mib_object(set, name);
        switch (object.kind) {
            case MibObjectKind::Scalar:
                fields.push_back(&object);
                break;
            case MibObjectKind::Node:
                for (const MibObject& below : mib_subtree(set, object.oid)) {
                    if (below.kind == MibObjectKind::Table) tables[&below].clear();
                    if (below.kind == MibObjectKind::Scalar && is_readable(below)) fields.push_back(&below);
                }
                break;
            case MibObjectKind::Table:
                tables[&object].clear();
                break;
            case MibObjectKind::Row:
                if (const MibObject* table = containing_table(set, object)) tables[table].clear();
                break;
            case MibObjectKind::Column:
                if (const MibObject* table = containing_table(set, object)) {
                    auto& columns = tables[table];
                    if (std::find(columns.begin(), columns.end(), object.name) == columns.end()) {
                        columns.push_back(object.name);
                    }
                }
                break;
            case MibObjectKind::Notification:
            case MibObjectKind::Conformance:
                break;
        }
    }

    const std::string key = quote_string(instance_key);
    const std::string field_header = "[[spec.instances." + key + ".options.field]]";
    const std::string table_header = "[[spec.instances." + key + ".options.table]]";
    const std::string table_field_header = "[[spec.instances." + key + ".options.table.field]]";

    std::string out;
    std::unordered_set<std::string_view> written;  // a scalar is written once, where it first comes
    for (const MibObject* field : fields) {
        if (!written.insert(field->name).second) continue;
        write_telegraf_field(out, field_header, *field, TelegrafFieldForm::Field);
    }

    std::vector<std::pair<const MibObject*, const std::vector<std::string_view>*>> ordered;
    for (const auto& [table, columns] : tables) ordered.emplace_back(table, &columns);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        if (a.first->name != b.first->name) return a.first->name < b.first->name;
        return a.first < b.first;  // same name: the set's order
    });
    for (const auto& [table, columns] : ordered) {
        out += table_header;
        out += "\nname = " + quote_string(table->name);
        out += "\noid = " + quote_string(table->oid);
        out += "\nindex_as_tag = true\n\n";
        for (const MibObject& column : mib_subtree(set, table->oid)) {
            if (column.kind != MibObjectKind::Column || !is_readable(column)) continue;
            if (!columns->empty() && std::find(columns->begin(), columns->end(), column.name) == columns->end()) {
                continue;
            }
            write_telegraf_field(out, table_field_header, column, TelegrafFieldForm::TableField);
        }
    }
    return out;
}

}  // namespace wm::importers::mib
