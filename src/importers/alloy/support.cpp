#include "wm/importers/alloy/support.hpp"

#include <system_error>

#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"

namespace wm::importers::alloy {

std::vector<std::filesystem::path> list_alloy_files(std::filesystem::directory_iterator listing) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (; listing != std::filesystem::directory_iterator(); listing.increment(ec)) {
        if (ec) break;
        const std::filesystem::path& path = listing->path();
        if (path.filename().extension() == ".alloy") files.push_back(path);
    }
    return files;
}

std::string alloy_label_chars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    utf8::for_each(text, [&](char32_t c, std::size_t, std::size_t) {
        if (c >= U'A' && c <= U'Z') {
            out += static_cast<char>(c - U'A' + U'a');
        } else if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'_') {
            out += static_cast<char>(c);
        } else {
            out += '_';
        }
    });
    return out;
}

Json alloy_object_to_map(const std::vector<AlloyMember>& members, const AlloyValueConverter& convert) {
    Json map = Json::object();
    for (const AlloyMember& member : members) map[member.key] = convert(member.value);
    return map;
}

std::vector<std::string> block_ids(const std::vector<AlloyStatement>& body) {
    std::vector<std::string> ids;
    for (const AlloyStatement& statement : body) {
        if (const AlloyBlock* block = statement.block()) ids.push_back(alloy_block_id(*block));
    }
    return ids;
}

}  // namespace wm::importers::alloy
