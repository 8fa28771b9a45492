#include "wm/commands/registry_rows.hpp"

namespace wm::commands {

output::TableRow registry_entry_row(const RegistryEntry& entry) {
    return {entry.name, std::string(effect_name(entry.effect)), entry.about};
}

}  // namespace wm::commands
