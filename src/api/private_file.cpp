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

// The owner the new file is given before it replaces the old one.
struct Owner {
    std::optional<std::uint32_t> user;
    std::optional<std::uint32_t> group;
};

// Gives the open file to `owner`. Returns 0 or the errno of a failure; a
// refusal (EPERM) is no failure but its text goes to `refused`.
int give_to(int fd, const Owner& owner, std::optional<std::string>& refused) {
    if (!owner.user && !owner.group) return 0;
    const uid_t user = owner.user ? static_cast<uid_t>(*owner.user) : static_cast<uid_t>(-1);
    const gid_t group = owner.group ? static_cast<gid_t>(*owner.group) : static_cast<gid_t>(-1);
    if (::fchown(fd, user, group) == 0) return 0;
    if (errno != EPERM) return errno;
    refused = detail::os_error(EPERM).message();
    // Not allowed to give the file away: keep at least the group when the
    // caller belongs to it.
    if (owner.user && owner.group) (void)::fchown(fd, static_cast<uid_t>(-1), group);
    return 0;
}

std::optional<std::string> write_file(const std::filesystem::path& path, std::string_view bytes, unsigned mode,
                                      ParentDirs parents, const Owner& owner) {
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
    if (int code = give_to(fd, owner, group_refused)) throw fail(code);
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
    write_file(path, bytes, mode, parents, Owner{});
}

std::optional<std::string> write_private_file_for_group(const std::filesystem::path& path, std::string_view bytes,
                                                        unsigned mode, std::uint32_t group_id, ParentDirs parents) {
    return write_file(path, bytes, mode, parents, Owner{std::nullopt, group_id});
}

void replace_file_keeping_access(const std::filesystem::path& path, std::string_view bytes) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) throw detail::os_error(errno);
    if (!S_ISREG(st.st_mode)) throw Error("not a regular file");
    // Someone else's file that cannot be given back keeps its mode; the
    // refusal is not an error (the content is what was asked for).
    write_file(path, bytes, st.st_mode & 07777, ParentDirs::MustExist,
               Owner{static_cast<std::uint32_t>(st.st_uid), static_cast<std::uint32_t>(st.st_gid)});
}

}  // namespace wm::api
