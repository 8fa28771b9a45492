#include "wm/importers/framework/source_errors.hpp"

#include <string>

#include "wm/core/file_read.hpp"

namespace wm::importers {

Error source_io_error(const std::filesystem::path& path, const Error& os_error) {
    return os_error.wrap(display_path(path));
}

Error no_components_to_import_error(std::string_view source) {
    return Error(std::string(source) + ": no components to import");
}

}  // namespace wm::importers
