#include "wm/importers/framework/config_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "wm/core/io_error.hpp"
#include "wm/core/utf8.hpp"

namespace wm::importers {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

Expected<std::string> read_regular_file(const std::filesystem::path& path) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return io_error(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return io_error(errno);
    if (S_ISDIR(info.st_mode)) return io_error(EISDIR);
    if (!S_ISREG(info.st_mode)) return Error("not a regular file");
    if (static_cast<std::size_t>(info.st_size) > kMaxAgentConfigBytes) return Error("file is larger than 16 MiB");
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    while (true) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return io_error(errno);
        }
        if (n == 0) break;
        // The file may have grown since it was measured.
        if (text.size() + static_cast<std::size_t>(n) > kMaxAgentConfigBytes)
            return Error("file is larger than 16 MiB");
        text.append(chunk, static_cast<std::size_t>(n));
    }
    if (!utf8::is_valid(text)) return Error("not valid UTF-8");
    return text;
}

}  // namespace

Expected<std::string> read_agent_config_file(const std::filesystem::path& path) {
    return read_regular_file(path).wrap("reading " + path.string());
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
