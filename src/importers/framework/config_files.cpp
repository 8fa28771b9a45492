#include "wm/importers/framework/config_files.hpp"

#include <algorithm>

#include "wm/core/file_read.hpp"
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
