// Logstash pipeline configurations: any text gets a tree or an error, never a
// crash or a stack overflow. An error reads "... at line L, column C" with the
// position it carries, inside the text; an accepted configuration keeps every
// condition as the exact slice of the text at its offset, and its settings
// convert to values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "wm/core/json.hpp"
#include "wm/importers/logstash/parser.hpp"
#include "wm/importers/logstash/settings.hpp"

namespace ls = wm::importers::logstash;

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

void walk(std::string_view text, const std::vector<ls::LsclItem>& items) {
    for (const ls::LsclItem& item : items) {
        if (const auto* branch = std::get_if<ls::LsclBranch>(&item.node)) {
            for (const ls::LsclClause& clause : branch->clauses) {
                if (text.substr(clause.condition_offset, clause.condition_text.size()) != clause.condition_text) {
                    broken("a condition text that is not the slice at its offset");
                }
                walk(text, clause.items);
            }
            if (branch->else_items) walk(text, *branch->else_items);
            continue;
        }
        const auto& plugin = std::get<ls::LsclPlugin>(item.node);
        if (plugin.offset >= text.size() || plugin.name.empty()) broken("a plugin without a name in the text");
        (void)ls::lscl_settings_to_json(plugin.settings, true, true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto config = ls::parse_lscl_config(text, size % 2 == 0);
    if (!config) {
        const auto* error = config.error().find_payload<ls::LsclParseError>();
        if (error == nullptr) broken("an error without its position");
        if (error->offset > size || error->line < 1 || error->column < 1) broken("a position outside the text");
        if (config.error().message() != error->display()) broken("a message that is not the display text");
        std::string suffix = " at line " + std::to_string(error->line) + ", column " + std::to_string(error->column);
        if (!config.error().message().ends_with(suffix)) broken("a message without its line and column");
        return 0;
    }
    for (const ls::LsclSection& section : config->sections) walk(text, section.items);
    return 0;
}
