#include "tools/cache_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "wm/core/io_error.hpp"
#include "wm/core/unique_file.hpp"

namespace wm::commands::tools {

Expected<std::optional<std::string>> read_cache_file(const std::filesystem::path& file, std::uint64_t max_bytes) {
    // Non-blocking, so that a FIFO under the name cannot hold the open.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return io_error(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return io_error(errno);
    if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > max_bytes) {
        return std::optional<std::string>();
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    while (bytes.size() <= max_bytes) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return io_error(errno);
        }
        if (n == 0) return std::optional<std::string>(std::move(bytes));
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return std::optional<std::string>();  // it grew past the limit while being read
}

Expected<void> replace_cache_file(const std::filesystem::path& dir, std::string_view name, std::string_view bytes) {
    NewFile temp = create_new_file(dir, ".tmp", 0644);
    if (temp.error != 0) return io_error(temp.error);
    int err = write_all(temp.fd.get(), bytes);
    const int close_err = temp.fd.close();
    if (err == 0) err = close_err;
    if (err == 0 && ::rename(temp.path.c_str(), (dir / name).c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.path.c_str());
        return io_error(err);
    }
    return {};
}

}  // namespace wm::commands::tools
