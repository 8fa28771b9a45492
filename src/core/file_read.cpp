#include "wm/core/file_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "wm/core/io_error.hpp"
#include "wm/core/utf8.hpp"

namespace wm {

namespace {

class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// What is left in the file, stopping once more than `max_bytes` came.
Expected<std::string> read_rest(int fd, std::uint64_t max_bytes, std::string out = {}) {
    char buffer[65536];
    while (out.size() <= max_bytes) {
        const std::uint64_t left = max_bytes - out.size();  // one byte more shows that the file is larger
        const std::size_t wanted = left >= sizeof buffer ? sizeof buffer : static_cast<std::size_t>(left) + 1;
        const ssize_t n = ::read(fd, buffer, wanted);
        if (n < 0) {
            if (errno == EINTR) continue;
            return io_error(errno);
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

Error too_large(std::uint64_t max_bytes) {
    const std::uint64_t mib = std::uint64_t{1} << 20;
    return Error("file is larger than " +
                 (max_bytes % mib == 0 ? std::to_string(max_bytes / mib) + " MiB" : std::to_string(max_bytes) + " bytes"));
}

}  // namespace

Expected<std::string> read_file_bytes(const std::filesystem::path& path, std::uint64_t max_bytes) {
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return io_error(errno);
    return read_rest(file.get(), max_bytes);
}

Expected<std::string> read_text_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) return io_error(errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return io_error(errno);
    if (S_ISDIR(info.st_mode)) return io_error(EISDIR);
    if (!S_ISREG(info.st_mode)) return Error("not a regular file");
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) return too_large(max_bytes);
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    // The file may grow while it is read: the limit holds for what is read.
    auto read = read_rest(file.get(), max_bytes, std::move(text));
    if (!read) return read;
    if (read->size() > max_bytes) return too_large(max_bytes);
    if (!utf8::is_valid(*read)) return Error("not valid UTF-8");
    return read;
}

std::string display_path(const std::filesystem::path& path) { return utf8::lossy(path.string()); }

}  // namespace wm
