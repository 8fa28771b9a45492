#include "wm/importers/framework/config_files.hpp"

#include <algorithm>
#include <system_error>

#include "wm/core/file_read.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/utf8.hpp"

namespace wm::importers {

Expected<std::string> read_agent_config_file(const std::filesystem::path& path) {
    return read_agent_config_file(path, display_path(path));
}

Expected<std::string> read_agent_config_file(const std::filesystem::path& path, std::string_view shown) {
    return read_text_file(path, kMaxAgentConfigBytes).wrap("reading " + std::string(shown));
}

std::string relative_path_text(const std::filesystem::path& relative) {
    std::string text = utf8::lossy(relative.generic_string());
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

Expected<std::vector<std::filesystem::path>> list_directory_entries(
    const std::filesystem::path& directory, const std::function<bool(const std::filesystem::path&)>& keep) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    if (ec) return Error(io_error_text(ec)).wrap("reading " + display_path(directory));
    std::vector<fs::path> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (keep(it->path())) entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::string last_path_component(const std::filesystem::path& path) {
    for (auto it = path.end(); it != path.begin();) {
        --it;
        const std::string piece = it->string();
        if (piece.empty() || piece == ".") continue;
        if (piece == ".." || it->has_root_directory() || piece == path.root_name().string()) return {};
        return utf8::lossy(piece);
    }
    return {};
}

TomlReadOptions agent_config_toml_options() {
    TomlReadOptions options;
    options.limits.max_bytes = kMaxAgentConfigBytes;
    options.limits.max_string_bytes = kMaxAgentConfigBytes;
    options.limits.max_keys = 1'000'000;
    options.limits.max_depth = 64;
    options.date_times = TomlDateTimes::Opaque;
    return options;
}

}  // namespace wm::importers
