#include "file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "wm/core/utf8.hpp"

namespace wm::api::detail {

std::string display_path(const std::filesystem::path& path) { return utf8::lossy(path.string()); }

Error os_error(int code) { return Error(std::system_category().message(code)); }

int read_file(const std::filesystem::path& path, std::string& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            return code;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return 0;
}

std::string read_whole_file(const std::filesystem::path& path) {
    std::string out;
    if (int code = read_file(path, out); code != 0) throw os_error(code).wrap("reading " + display_path(path));
    return out;
}

}  // namespace wm::api::detail
