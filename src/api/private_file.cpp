#include "wm/api/private_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "file_io.hpp"

namespace wm::api {

namespace {

// Flushes the directory entry of a rename; best effort.
void sync_directory(const std::filesystem::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::optional<std::string> write_file(const std::filesystem::path& path, std::string_view bytes, unsigned mode,
                                      ParentDirs parents, std::optional<std::uint32_t> group_id) {
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty() && parents == ParentDirs::Create) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) throw Error(ec.message());
    }

    std::filesystem::path temp = path;
    temp += ".tmp";
    ::unlink(temp.c_str());  // a stale file of an interrupted write; failure does not matter

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) throw detail::os_error(errno);

    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        return detail::os_error(code);
    };
    std::optional<std::string> group_refused;
    if (group_id && ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(*group_id)) != 0) {
        if (errno != EPERM) throw fail(errno);
        group_refused = detail::os_error(errno).message();
    }
    // The umask may have taken bits away; the file gets exactly `mode` (after
    // the group change, which may clear set-id bits).
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) throw fail(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw fail(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) throw fail(errno);
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        throw detail::os_error(code);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        throw detail::os_error(code);
    }
    sync_directory(parent);
    return group_refused;
}

}  // namespace

void write_private_file(const std::filesystem::path& path, std::string_view bytes, unsigned mode,
                        ParentDirs parents) {
    write_file(path, bytes, mode, parents, std::nullopt);
}

std::optional<std::string> write_private_file_for_group(const std::filesystem::path& path, std::string_view bytes,
                                                        unsigned mode, std::uint32_t group_id, ParentDirs parents) {
    return write_file(path, bytes, mode, parents, group_id);
}

}  // namespace wm::api
