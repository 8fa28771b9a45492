#pragma once
// Files written whole and then renamed into place: an owned file descriptor,
// a write loop, and a new file created under a name no other writer uses, so
// that a reader of the final name never sees a partly written file.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace wm {

// Owns a file descriptor (-1 for none) and closes it when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now: 0, or the errno of a failed close.
    int close();

private:
    int fd_ = -1;
};

// Writes every byte (a write cut short by a signal goes on): 0 or the errno.
int write_all(int fd, std::string_view bytes);

// A newly created file "{dir}/{prefix}{pid}-{counter}" (the counter is
// process-wide, from 0), opened for writing with O_EXCL and O_NOFOLLOW, so it
// is never a file or link that was there before; names that exist are passed
// over. `error` is 0, or the errno when no file could be created (`path` then
// names the last name tried).
struct NewFile {
    FileDescriptor fd;
    std::filesystem::path path;
    int error = 0;
};
NewFile create_new_file(const std::filesystem::path& dir, std::string_view prefix, mode_t mode);

}  // namespace wm
