// JSON forms of the resolved objects, for `-o json` listings.

#include "wm/core/json.hpp"
#include "wm/importers/mib/model.hpp"

namespace wm::importers::mib {

namespace {

void put_text(Json& out, const char* key, const std::optional<std::string>& value) {
    if (value) out[key] = *value;
}

}  // namespace

Json mib_object_json(const MibObject& object) {
    Json out = Json::object();
    out["name"] = object.name;
    out["module"] = object.module;
    out["oid"] = object.oid;
    out["kind"] = std::string(mib_object_kind_name(object.kind));
    put_text(out, "syntax", object.syntax);
    put_text(out, "access", object.access);
    put_text(out, "units", object.units);
    if (!object.index.empty()) out["index"] = object.index;
    put_text(out, "description", object.description);
    return out;
}

Json unresolved_definition_json(const UnresolvedDefinition& definition) {
    Json out = Json::object();
    out["name"] = definition.name;
    out["module"] = definition.module;
    out["parent"] = definition.parent;
    return out;
}

Json mib_listing_json(const MibSet& set, std::span<const MibObject* const> selected, const std::string* telegraf) {
    Json out = Json::object();
    out["modules"] = set.modules;
    Json objects = Json::array();
    for (const MibObject* object : selected) objects.push_back(mib_object_json(*object));
    out["objects"] = std::move(objects);
    Json unresolved = Json::array();
    for (const UnresolvedDefinition& definition : set.unresolved) unresolved.push_back(unresolved_definition_json(definition));
    out["unresolved"] = std::move(unresolved);
    if (telegraf != nullptr) out["telegraf"] = *telegraf;
    return out;
}

namespace {

// Writes an array at `indent` (the indentation of the line that holds it),
// one element per line; `element` appends one element's text.
template <class Items, class Element>
void append_array(std::string& out, const Items& items, std::size_t indent, Element&& element) {
    if (items.empty()) {
        out += "[]";
        return;
    }
    out += "[\n";
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ",\n";
        first = false;
        out.append(indent + 2, ' ');
        element(item);
    }
    out += '\n';
    out.append(indent, ' ');
    out += ']';
}

// One member of an object whose members stand at `indent`.
void append_key(std::string& out, bool& first, std::size_t indent, std::string_view key) {
    out += first ? "\n" : ",\n";
    first = false;
    out.append(indent, ' ');
    json::append_string_literal(out, key);
    out += ": ";
}

void append_text_member(std::string& out, bool& first, std::size_t indent, std::string_view key,
                        std::string_view value) {
    append_key(out, first, indent, key);
    json::append_string_literal(out, value);
}

// The members in byte order of their keys, as the core writer puts them.
void append_object(std::string& out, const MibObject& object, std::size_t indent) {
    const std::size_t inner = indent + 2;
    bool first = true;
    out += '{';
    if (object.access) append_text_member(out, first, inner, "access", *object.access);
    if (object.description) append_text_member(out, first, inner, "description", *object.description);
    if (!object.index.empty()) {
        append_key(out, first, inner, "index");
        append_array(out, object.index, inner, [&](const std::string& name) { json::append_string_literal(out, name); });
    }
    append_text_member(out, first, inner, "kind", mib_object_kind_name(object.kind));
    append_text_member(out, first, inner, "module", object.module);
    append_text_member(out, first, inner, "name", object.name);
    append_text_member(out, first, inner, "oid", object.oid);
    if (object.syntax) append_text_member(out, first, inner, "syntax", *object.syntax);
    if (object.units) append_text_member(out, first, inner, "units", *object.units);
    out += '\n';
    out.append(indent, ' ');
    out += '}';
}

}  // namespace

void append_mib_listing_json(std::string& out, const MibSet& set, std::span<const MibObject* const> selected,
                             const std::string* telegraf) {
    bool first = true;
    out += '{';
    append_key(out, first, 2, "modules");
    append_array(out, set.modules, 2, [&](const std::string& name) { json::append_string_literal(out, name); });
    append_key(out, first, 2, "objects");
    append_array(out, selected, 2, [&](const MibObject* object) { append_object(out, *object, 4); });
    if (telegraf != nullptr) append_text_member(out, first, 2, "telegraf", *telegraf);
    append_key(out, first, 2, "unresolved");
    append_array(out, set.unresolved, 2, [&](const UnresolvedDefinition& definition) {
        bool member_first = true;
        out += '{';
        append_text_member(out, member_first, 6, "module", definition.module);
        append_text_member(out, member_first, 6, "name", definition.name);
        append_text_member(out, member_first, 6, "parent", definition.parent);
        out += "\n    }";
    });
    out += "\n}";
}

}  // namespace wm::importers::mib
