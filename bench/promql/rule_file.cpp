#include "rule_file.hpp"

#include <yaml-cpp/yaml.h>

#include <stdexcept>

namespace wm::promql {

std::vector<RuleExpression> read_rule_expressions(const std::string& path) {
    YAML::Node root;
    try {
        root = YAML::LoadFile(path);
    } catch (const YAML::Exception& e) {
        throw std::runtime_error("reading " + path + ": " + e.what());
    }
    const YAML::Node groups = root["groups"];
    if (!groups.IsSequence()) throw std::runtime_error(path + ": no \"groups\" list");
    std::vector<RuleExpression> out;
    for (const YAML::Node& group : groups) {
        std::string name = group["name"] && group["name"].IsScalar() ? group["name"].as<std::string>() : "";
        const YAML::Node rules = group["rules"];
        if (!rules.IsSequence()) continue;
        std::size_t index = 0;
        for (const YAML::Node& rule : rules) {
            ++index;
            const YAML::Node expr = rule["expr"];
            if (!expr || !expr.IsScalar()) {
                throw std::runtime_error(path + ": group " + name + ", rule " + std::to_string(index) + " has no expr");
            }
            out.push_back({name, index, expr.as<std::string>()});
        }
    }
    return out;
}

}  // namespace wm::promql
