// `wendlectl placements`: every placement with, per group, the hosts it picked
// against the number it wants.

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/core/json.hpp"
#include "wm/output/fleet_printers.hpp"

namespace wm::commands {

namespace {

int run_placements(Call& call) {
    output::print_placement_list(call.out(), call.get_json("/api/v1/placements"));
    return kExitSuccess;
}

}  // namespace

Family placements_family() {
    static constexpr CommandRow kRows[] = {
        {"placements", "Placements with their picks and shortfall", CommandEffect::RemoteRead, nullptr,
         &run_placements},
    };
    return kRows;
}

}  // namespace wm::commands
