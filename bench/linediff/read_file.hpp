#pragma once
// Read-only mappings of whole files for the line diff runners.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace linediff_bench {

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() {
        if (size_ > 0) ::munmap(data_, size_);
    }

    // Maps a regular file; prints why and returns false when it cannot.
    bool open(const char* path) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) return fail(path, std::strerror(errno), fd);
        if (!S_ISREG(st.st_mode)) return fail(path, "not a regular file", fd);
        size_ = static_cast<std::size_t>(st.st_size);
        if (size_ > 0) {
            data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (data_ == MAP_FAILED) {
                size_ = 0;
                return fail(path, std::strerror(errno), fd);
            }
        }
        ::close(fd);
        return true;
    }

    std::string_view text() const { return {static_cast<const char*>(data_), size_}; }

private:
    static bool fail(const char* path, const char* why, int fd) {
        std::fprintf(stderr, "reading %s: %s\n", path, why);
        if (fd >= 0) ::close(fd);
        return false;
    }

    void* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace linediff_bench
