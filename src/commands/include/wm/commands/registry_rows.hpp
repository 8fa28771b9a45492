#pragma once
// The rows of the `commands` table: COMMAND, EFFECT, PURPOSE.

#include "wm/commands/registry.hpp"
#include "wm/output/table.hpp"

namespace wm::commands {

// The entry's command path, its effect name and its about text, unchanged.
output::TableRow registry_entry_row(const RegistryEntry& entry);

}  // namespace wm::commands
