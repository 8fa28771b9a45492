#include "tools/cache_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "wm/core/io_error.hpp"

namespace wm::commands::tools {

namespace {

std::atomic<std::uint64_t> temp_counter{0};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now: 0 or the errno of a failed close.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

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
    std::filesystem::path temp;
    int fd_value = -1;
    int err = 0;
    // A name left behind by an earlier run is skipped, never opened.
    for (int attempt = 0; attempt < 64; ++attempt) {
        temp = dir / (".tmp" + std::to_string(::getpid()) + "-" + std::to_string(temp_counter.fetch_add(1)));
        fd_value = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_value >= 0) break;
        err = errno;
        if (err != EEXIST) break;
    }
    if (fd_value < 0) return io_error(err);

    FileDescriptor fd(fd_value);
    err = write_all(fd.get(), bytes);
    const int close_err = fd.close();
    if (err == 0) err = close_err;
    if (err == 0 && ::rename(temp.c_str(), (dir / name).c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(temp.c_str());
        return io_error(err);
    }
    return {};
}

}  // namespace wm::commands::tools
