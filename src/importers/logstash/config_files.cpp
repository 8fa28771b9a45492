// The configuration files of a pipeline directory.

#include "wm/importers/logstash/config_files.hpp"

#include <system_error>

#include "wm/core/io_error.hpp"
#include "wm/core/utf8.hpp"

namespace wm::importers::logstash {

bool is_logstash_config_file(const std::filesystem::path& path) {
    std::error_code ec;
    // status() follows symbolic links: a link to a regular file counts.
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return false;
    return !utf8::lossy(path.filename().native()).ends_with('~');
}

Expected<std::vector<std::filesystem::path>> list_config_files(const std::filesystem::path& directory) {
    std::error_code ec;
    std::filesystem::directory_iterator it(directory, ec);
    if (ec) return Error(io_error_text(ec)).wrap("reading " + directory.string());
    std::vector<std::filesystem::path> files;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (is_logstash_config_file(it->path())) files.push_back(it->path());
    }
    return files;
}

}  // namespace wm::importers::logstash
