#include "wm/importers/alloy/remotecfg.hpp"

#include "wm/importers/alloy/parser.hpp"

namespace wm::importers::alloy {

std::optional<std::string> read_remotecfg_bearer_token(std::string_view text) {
    Expected<AlloyFile> file = parse_alloy(text);
    if (!file) return std::nullopt;
    for (const AlloyStatement& statement : file->body) {
        const AlloyBlock* block = statement.block();
        if (block == nullptr || alloy_block_name(*block) != "remotecfg") continue;
        const AlloyValue* token = find_alloy_attribute(block->body, "bearer_token");
        if (token == nullptr) continue;
        if (const auto* string = token->get_if<AlloyValue::String>()) return string->text;
    }
    return std::nullopt;
}

}  // namespace wm::importers::alloy
