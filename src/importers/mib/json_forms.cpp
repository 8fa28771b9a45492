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

}  // namespace wm::importers::mib
