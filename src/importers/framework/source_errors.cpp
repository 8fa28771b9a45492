#include "wm/importers/framework/source_errors.hpp"

#include "wm/core/file_read.hpp"

namespace wm::importers {

Error source_io_error(const std::filesystem::path& path, const Error& os_error) {
    return os_error.wrap(display_path(path));
}

}  // namespace wm::importers
