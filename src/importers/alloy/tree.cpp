#include "wm/importers/alloy/tree.hpp"

namespace wm::importers::alloy {

bool AlloyValue::is_scalar() const {
    return is<Null>() || is<Bool>() || is<Number>() || is<String>() || is<Ref>();
}

void collect_value_references(const AlloyValue& value, std::vector<AlloyPath>& out) {
    if (const auto* array = value.get_if<AlloyValue::Array>()) {
        for (const AlloyValue& item : array->items) collect_value_references(item, out);
    } else if (const auto* object = value.get_if<AlloyValue::Object>()) {
        for (const AlloyMember& member : object->members) collect_value_references(member.value, out);
    } else if (const auto* ref = value.get_if<AlloyValue::Ref>()) {
        out.push_back(ref->path);
    } else if (const auto* raw = value.get_if<AlloyValue::Raw>()) {
        out.insert(out.end(), raw->refs.begin(), raw->refs.end());
    }
}

std::string alloy_block_name(const AlloyBlock& block) {
    std::string name;
    for (const std::string& part : block.name) {
        if (!name.empty()) name += '.';
        name += part;
    }
    return name;
}

std::string alloy_block_id(const AlloyBlock& block) {
    std::string id = alloy_block_name(block);
    if (block.label) id += " \"" + *block.label + "\"";
    return id;
}

const AlloyValue* find_alloy_attribute(const std::vector<AlloyStatement>& statements, std::string_view name) {
    for (const AlloyStatement& statement : statements) {
        const AlloyAttribute* attribute = statement.attribute();
        if (attribute != nullptr && attribute->name == name) return &attribute->value;
    }
    return nullptr;
}

}  // namespace wm::importers::alloy
