#include "module_cache.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "sha256.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/unique_file.hpp"

namespace wm::plugins::detail {

namespace {

namespace fs = std::filesystem;

// File layout: magic, the module's SHA-256, the SHA-256 of the payload, the
// payload (the runtime's serialized module).
constexpr char kMagic[8] = {'W', 'M', 'P', 'L', 'U', 'G', 'C', '\x01'};
constexpr std::size_t kHeaderSize = 8 + 32 + 32;
// Larger files are not read; a module of this size would not be one we wrote.
constexpr std::uint64_t kMaxCacheFileBytes = std::uint64_t{1} << 31;

// Not writable by others and owned by this user.
bool is_private(const struct stat& st) { return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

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
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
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
    sha256(data.data() + kHeaderSize, data.size() - kHeaderSize, digest);
    if (std::memcmp(data.data() + 40, digest, 32) != 0) return std::nullopt;
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(kHeaderSize));
    return data;
}

std::optional<PluginError> write_cache_file(const fs::path& dir, const fs::path& file, const ModuleId& id,
                                            std::span<const std::uint8_t> serialized) {
    std::uint8_t header[kHeaderSize];
    std::memcpy(header, kMagic, sizeof kMagic);
    std::memcpy(header + 8, id.digest.data(), 32);
    sha256(serialized.data(), serialized.size(), header + 40);

    // A name left behind by an earlier process is skipped: the file is only
    // ever created new, never opened as it is.
    NewFile temp = create_new_file(dir, "tmp", 0600);
    if (temp.error != 0) return PluginError::cache(temp.path, io_error_text(temp.error));

    const auto bytes = [](const std::uint8_t* data, std::size_t size) {
        return std::string_view(reinterpret_cast<const char*>(data), size);
    };
    int err = write_all(temp.fd.get(), bytes(header, sizeof header));
    if (err == 0) err = write_all(temp.fd.get(), bytes(serialized.data(), serialized.size()));
    const int close_err = temp.fd.close();
    if (err == 0) err = close_err;
    if (err != 0) return PluginError::cache(temp.path, io_error_text(err));

    if (::rename(temp.path.c_str(), file.c_str()) != 0) return PluginError::cache(file, io_error_text(errno));
    return std::nullopt;
}

}  // namespace wm::plugins::detail
