// wm-yaml: reads YAML files the way the importers do (the agent-config file
// reader, then the YAML reader into spec values) and prints the number of
// values of each, or the error (used by the YAML benchmark and for manual
// checks).
//
//   wm-yaml [--json] [--yaml11] FILE...
//
// Prints "{file}: {n} value(s)" per file; with --json the value as compact
// JSON instead.

#include <iostream>
#include <string>
#include <string_view>

#include "wm/core/json.hpp"
#include "wm/importers/framework/config_files.hpp"
#include "wm/importers/framework/yaml.hpp"
#include "wm/output/visible_text.hpp"

namespace {

std::size_t count_values(const wm::Json& value) {
    std::size_t n = 1;
    if (value.is_object() || value.is_array()) {
        for (const wm::Json& child : value) n += count_values(child);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    bool json = false;
    auto schema = wm::importers::YamlSchema::Core;
    int status = 0;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--json") {
            json = true;
            continue;
        }
        if (arg == "--yaml11") {
            schema = wm::importers::YamlSchema::CoreWithYaml11Booleans;
            continue;
        }
        ++files;
        auto text = wm::importers::read_agent_config_file(argv[i]);
        if (!text) {
            std::cerr << "wm-yaml: " << wm::output::visible_text(text.error().full_text()) << '\n';
            status = 1;
            continue;
        }
        auto value = wm::importers::read_yaml_value(arg, *text, schema);
        if (!value) {
            std::cerr << "wm-yaml: " << wm::output::visible_text(value.error().full_text()) << '\n';
            status = 1;
            continue;
        }
        if (json) {
            std::cout << wm::json::to_compact(*value) << '\n';
        } else {
            std::cout << wm::output::visible_text(arg) << ": " << count_values(*value) << " value(s)\n";
        }
    }
    if (files == 0) {
        std::cerr << "usage: wm-yaml [--json] [--yaml11] FILE...\n";
        return 2;
    }
    return status;
}
