#include "wm/core/unique_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>

namespace wm {

namespace {

std::atomic<std::uint64_t> new_file_counter{0};

// Names taken by files of earlier runs are passed over; this many at most.
constexpr int kMaxNameAttempts = 64;

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

int FileDescriptor::close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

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

NewFile create_new_file(const std::filesystem::path& dir, std::string_view prefix, mode_t mode) {
    NewFile file;
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
        file.path = dir / (std::string(prefix) + std::to_string(::getpid()) + "-" +
                           std::to_string(new_file_counter.fetch_add(1)));
        const int fd = ::open(file.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            file.fd = FileDescriptor(fd);
            file.error = 0;
            return file;
        }
        file.error = errno;
        if (file.error != EEXIST) break;
    }
    return file;
}

}  // namespace wm
