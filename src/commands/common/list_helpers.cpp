#include "wm/commands/list_helpers.hpp"

#include <algorithm>

#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"

namespace wm::commands {

namespace {

// A part of a version's core: its decimal value, or 0 when it is empty, holds
// anything but ASCII digits or does not fit 64 bits.
std::uint64_t version_part(std::string_view part) {
    if (part.empty()) return 0;
    std::uint64_t value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') return 0;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return 0;
        value = value * 10 + digit;
    }
    return value;
}

bool key_less(const VersionKey& a, const VersionKey& b) {
    if (a.major != b.major) return a.major < b.major;
    if (a.minor != b.minor) return a.minor < b.minor;
    if (a.patch != b.patch) return a.patch < b.patch;
    return a.text < b.text;  // std::string compares bytes as unsigned char
}

bool is_string_equal(const Json* value, std::string_view text) {
    return value != nullptr && value->is_string() && value->get_ref<const std::string&>() == text;
}

}  // namespace

VersionKey version_sort_key(std::string_view version) {
    std::string_view text = unicode::trim(version);
    while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
    VersionKey key;
    key.text = std::string(text);

    const std::string_view core = text.substr(0, text.find_first_of("-+"));
    std::uint64_t* fields[] = {&key.major, &key.minor, &key.patch};
    std::size_t start = 0;
    for (std::uint64_t* field : fields) {
        if (start > core.size()) break;
        std::size_t dot = core.find('.', start);
        if (dot == std::string_view::npos) dot = core.size();
        *field = version_part(core.substr(start, dot - start));
        start = dot + 1;
    }
    return key;
}

bool version_less(std::string_view a, std::string_view b) { return key_less(version_sort_key(a), version_sort_key(b)); }

std::vector<std::filesystem::directory_entry> sort_dir_entries_by_name(
    std::vector<std::filesystem::directory_entry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename().native() < b.path().filename().native();
    });
    return entries;
}

Json filter_agents_by_kind(const Json& agents, std::optional<AgentKind> kind) {
    Json kept = Json::array();
    if (!agents.is_array()) return kept;
    for (const Json& agent : agents) {
        if (!kind || is_string_equal(json::member(agent, "kind"), agent_kind_name(*kind))) kept.push_back(agent);
    }
    return kept;
}

Json drop_passed_runs(const Json& runs) {
    Json kept = Json::array();
    if (!runs.is_array()) return kept;
    for (const Json& run : runs) {
        if (!is_string_equal(json::member(run, "result"), "passed")) kept.push_back(run);
    }
    return kept;
}

Json module_file_objects(const std::vector<std::pair<std::string, std::string>>& files) {
    Json objects = Json::array();
    for (const auto& [path, content] : files) {
        Json object = Json::object();
        object["content"] = content;
        object["path"] = path;
        objects.push_back(std::move(object));
    }
    return objects;
}

}  // namespace wm::commands
