#include "wm/importers/beats/values.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "wm/importers/framework/yaml.hpp"

namespace wm::importers::beats {

namespace {

// The expansion, with the depth of what it builds: a scalar 0, a list one
// more than its deepest element, a table as deep as its deepest key path
// (its segments) and the value below it.
Json expand(Json value, std::size_t& depth) {
    depth = 0;
    if (value.is_array()) {
        for (Json& element : value) {
            std::size_t inner = 0;
            element = expand(std::move(element), inner);
            depth = std::max(depth, inner);
        }
        ++depth;
        return value;
    }
    if (!value.is_object()) return value;

    Json result = Json::object();
    depth = 1;
    for (auto& [key, entry] : value.items()) {
        std::size_t inner = 0;
        Json expanded = expand(std::move(entry), inner);
        Json* table = &result;
        std::string_view rest = key;
        std::size_t segments = 1;
        for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
            Json& step = (*table)[std::string(rest.substr(0, dot))];
            if (!step.is_object()) step = Json::object();
            table = &step;
            rest.remove_prefix(dot + 1);
            ++segments;
        }
        depth = std::max(depth, segments + inner);
        Json& leaf = (*table)[std::string(rest)];
        if (leaf.is_object() && expanded.is_object()) {
            for (auto& [inner_key, inner_value] : expanded.items()) leaf[inner_key] = std::move(inner_value);
        } else {
            leaf = std::move(expanded);
        }
    }
    return result;
}

}  // namespace

Expected<Json> read_beats_yaml(std::string_view name, std::string_view text) {
    auto tree = read_yaml_value(std::string(name) + ": not valid YAML", text, YamlSchema::CoreWithYaml11Booleans);
    if (!tree) return std::move(tree).error();
    std::size_t depth = 0;
    Json expanded = expand(std::move(tree).value(), depth);
    // Whatever reads the tree afterwards (the TOML writer, the validator)
    // walks it recursively: a key of a million dots must not become a
    // million nested tables.
    if (depth > kMaxBeatsDepth)
        return Error(std::string(name) + ": tables nest more than " + std::to_string(kMaxBeatsDepth) +
                     " levels deep once dotted keys are expanded");
    return expanded;
}

Json expand_dotted_keys(Json value) {
    std::size_t depth = 0;
    return expand(std::move(value), depth);
}

std::optional<Json> take_key_path(Json& table, std::string_view path) {
    if (!table.is_object()) return std::nullopt;
    std::size_t dot = path.find('.');
    if (dot == std::string_view::npos) {
        auto found = table.find(path);
        if (found == table.end()) return std::nullopt;
        Json value = std::move(*found);
        table.erase(found);
        return value;
    }
    auto head = table.find(path.substr(0, dot));
    if (head == table.end() || !head->is_object()) return std::nullopt;
    std::optional<Json> taken = take_key_path(*head, path.substr(dot + 1));
    if (head->empty()) table.erase(head);
    return taken;
}

void insert_key_path(Json& table, std::string_view path, Json value) {
    if (!table.is_object()) return;
    std::size_t dot = path.find('.');
    if (dot == std::string_view::npos) {
        table[std::string(path)] = std::move(value);
        return;
    }
    const std::string head_key(path.substr(0, dot));
    if (!table.contains(head_key)) table[head_key] = Json::object();
    Json& head = table[head_key];
    if (head.is_object()) insert_key_path(head, path.substr(dot + 1), std::move(value));
}

}  // namespace wm::importers::beats
