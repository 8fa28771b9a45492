#include "wm/commands/commands_command.hpp"

#include "wm/commands/registry.hpp"
#include "wm/commands/registry_rows.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/table.hpp"

namespace wm::commands {

int run_commands_command(const CommandsArgs& args, output::OutputContext& ctx) {
    if (args.json) {
        ctx.print_json(registry_document(args.assistant));
        return 0;
    }
    std::vector<RegistryEntry> entries = args.assistant ? assistant_registry_entries() : registry_entries();
    std::vector<output::TableRow> rows;
    rows.reserve(entries.size());
    for (const RegistryEntry& e : entries) rows.push_back(registry_entry_row(e));
    ctx.write_str(output::format_table({"COMMAND", "EFFECT", "PURPOSE"}, rows));
    return 0;
}

}  // namespace wm::commands
