// wm-lscl: parses Logstash pipeline files with the importer's parser and
// prints what it found, or the parser's error (used by the parser benchmark
// and for manual checks).
//
//   wm-lscl [--escapes] [--settings] FILE...
//
// Prints "{file}: {n} section(s), {n} plugin(s)" per file; with --settings
// also one line per plugin: "{section}.{name} {settings as compact JSON}".

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/importers/logstash/parser.hpp"
#include "wm/importers/logstash/settings.hpp"
#include "wm/output/visible_text.hpp"

namespace ls = wm::importers::logstash;

namespace {

struct Counter {
    bool print_settings = false;
    bool escapes = false;
    std::size_t plugins = 0;
    std::string out;

    void items(const std::vector<ls::LsclItem>& items, ls::LsclSectionKind kind) {
        for (const ls::LsclItem& item : items) {
            if (const auto* branch = std::get_if<ls::LsclBranch>(&item.node)) {
                for (const ls::LsclClause& clause : branch->clauses) this->items(clause.items, kind);
                if (branch->else_items) this->items(*branch->else_items, kind);
                continue;
            }
            const auto& plugin = std::get<ls::LsclPlugin>(item.node);
            ++plugins;
            if (!print_settings) continue;
            out += std::string(ls::lscl_section_name(kind)) + "." + wm::output::visible_text(plugin.name) + " ";
            out += wm::output::visible_text(wm::json::to_compact(ls::lscl_settings_to_json(plugin.settings, escapes, true)));
            out += '\n';
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Counter counter;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--escapes") {
            counter.escapes = true;
        } else if (arg == "--settings") {
            counter.print_settings = true;
        } else if (arg.starts_with("-")) {
            std::cerr << "wm-lscl: unknown option " << wm::output::visible_text(arg) << "\n";
            return 2;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::cerr << "usage: wm-lscl [--escapes] [--settings] FILE...\n";
        return 2;
    }
    int status = 0;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::cerr << "wm-lscl: cannot read " << wm::output::visible_text(file) << "\n";
            status = 1;
            continue;
        }
        in.seekg(0, std::ios::end);
        std::string text(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
        in.seekg(0);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        auto config = ls::parse_lscl_config(text, counter.escapes);
        if (!config) {
            std::cerr << "wm-lscl: " << wm::output::visible_text(file) << ": "
                      << wm::output::visible_text(config.error().message()) << "\n";
            status = 1;
            continue;
        }
        counter.plugins = 0;
        counter.out.clear();
        for (const ls::LsclSection& section : config->sections) counter.items(section.items, section.kind);
        std::cout << counter.out << wm::output::visible_text(file) << ": " << config->sections.size()
                  << " section(s), " << counter.plugins << " plugin(s)\n";
    }
    return status;
}
