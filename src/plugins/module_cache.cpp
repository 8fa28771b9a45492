#include "module_cache.hpp"

#include <fcntl.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "wm/core/io_error.hpp"

namespace wm::plugins::detail {

namespace {

namespace fs = std::filesystem;

// File layout: magic, the module's SHA-256, the SHA-256 of the payload, the
// payload (the runtime's serialized module).
constexpr char kMagic[8] = {'W', 'M', 'P', 'L', 'U', 'G', 'C', '\x01'};
constexpr std::size_t kHeaderSize = 8 + 32 + 32;
// Larger files are not read; a module of this size would not be one we wrote.
constexpr std::uint64_t kMaxCacheFileBytes = std::uint64_t{1} << 31;

std::atomic<std::uint64_t> temp_counter{0};

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; returns 0 or the errno of a failed close.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Not writable by others and owned by this user.
bool is_private(const struct stat& st) { return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

int write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

namespace {

bool is_dir(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with mode 0700 for what it creates; 0 or the errno of the failure.
int make_directories(const fs::path& path) {
    if (path.empty()) return 0;
    if (::mkdir(path.c_str(), 0700) == 0) return 0;
    int err = errno;
    if (err == ENOENT && path.has_parent_path() && path.parent_path() != path) {
        err = make_directories(path.parent_path());
        if (err != 0) return err;
        if (::mkdir(path.c_str(), 0700) == 0) return 0;
        err = errno;
    }
    return is_dir(path) ? 0 : err;
}

}  // namespace

std::optional<PluginError> create_private_directories(const fs::path& dir) {
    const int err = make_directories(dir);
    if (err != 0) return PluginError::cache(dir, io_error_text(err));
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> read_cache_file(const fs::path& file, const ModuleId& id) {
    // O_NONBLOCK so that a FIFO planted under the name cannot block the open.
    Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !is_private(st)) return std::nullopt;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size < kHeaderSize || size > kMaxCacheFileBytes) return std::nullopt;

    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        got += static_cast<std::size_t>(n);
    }
    if (std::memcmp(data.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    if (std::memcmp(data.data() + 8, id.digest.data(), 32) != 0) return std::nullopt;
    std::uint8_t digest[32];
    SHA256(data.data() + kHeaderSize, data.size() - kHeaderSize, digest);
    if (std::memcmp(data.data() + 40, digest, 32) != 0) return std::nullopt;
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(kHeaderSize));
    return data;
}

std::optional<PluginError> write_cache_file(const fs::path& dir, const fs::path& file, const ModuleId& id,
                                            std::span<const std::uint8_t> serialized) {
    std::uint8_t header[kHeaderSize];
    std::memcpy(header, kMagic, sizeof kMagic);
    std::memcpy(header + 8, id.digest.data(), 32);
    SHA256(serialized.data(), serialized.size(), header + 40);

    // A name left behind by an earlier process with the same id is skipped:
    // the file is only ever created new, never opened as it is.
    fs::path temp;
    int fd_value = -1;
    int err = 0;
    for (int attempt = 0; attempt < 64; ++attempt) {
        temp = dir / ("tmp" + std::to_string(::getpid()) + "-" + std::to_string(temp_counter.fetch_add(1)));
        fd_value = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_value >= 0) break;
        err = errno;
        if (err != EEXIST) break;
    }
    if (fd_value < 0) return PluginError::cache(temp, io_error_text(err));

    Fd fd(fd_value);
    err = write_all(fd.get(), header, sizeof header);
    if (err == 0) err = write_all(fd.get(), serialized.data(), serialized.size());
    const int close_err = fd.close();
    if (err == 0) err = close_err;
    if (err != 0) return PluginError::cache(temp, io_error_text(err));

    if (::rename(temp.c_str(), file.c_str()) != 0) return PluginError::cache(file, io_error_text(errno));
    return std::nullopt;
}

}  // namespace wm::plugins::detail
