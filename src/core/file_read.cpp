#include "wm/core/file_read.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "wm/core/io_error.hpp"
#include "wm/core/utf8.hpp"

namespace wm {

Expected<std::string> read_file_bytes(const std::filesystem::path& path, std::uint64_t max_bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return io_error(errno);
    std::string out;
    char buffer[65536];
    while (out.size() <= max_bytes) {
        const std::uint64_t left = max_bytes - out.size();  // one byte more shows that the file is larger
        const std::size_t wanted = left >= sizeof buffer ? sizeof buffer : static_cast<std::size_t>(left) + 1;
        const ssize_t n = ::read(fd, buffer, wanted);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            return io_error(code);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

std::string display_path(const std::filesystem::path& path) { return utf8::lossy(path.string()); }

}  // namespace wm
