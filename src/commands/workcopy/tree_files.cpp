#include "tree_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "wm/core/file_read.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/utf8.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands::tree {

namespace {

constexpr std::string_view kExtension = ".toml";

Error larger_than_limit() { return Error::plain("larger than 16 MiB"); }

// The names of a spec path: all but the last are directories.
std::vector<std::string_view> split_names(std::string_view spec_path) {
    std::vector<std::string_view> names;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = spec_path.find('/', start);
        if (slash == std::string_view::npos) {
            names.push_back(spec_path.substr(start));
            return names;
        }
        names.push_back(spec_path.substr(start, slash - start));
        start = slash + 1;
    }
}

Error not_a_spec_path(std::string_view spec_path) { return Error::plain("invalid spec path " + quoted(spec_path)); }

// What a directory entry is, without following a link.
unsigned char entry_type(int dir, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN) return entry.d_type;
    struct stat st;
    if (::fstatat(dir, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    if (S_ISDIR(st.st_mode)) return DT_DIR;
    if (S_ISREG(st.st_mode)) return DT_REG;
    if (S_ISLNK(st.st_mode)) return DT_LNK;
    return DT_UNKNOWN;
}

// Reads the directory `dir` (owned from here on) into `files`. With
// `first_only` the walk ends at the first spec file, which it does not read.
Expected<void> walk(int dir_fd, std::string& prefix, const std::filesystem::path& shown, SpecFileMap& files,
                    bool first_only) {
    DIR* dir = ::fdopendir(dir_fd);
    if (dir == nullptr) {
        int code = errno;
        ::close(dir_fd);
        return io_error(code).wrap("reading " + display_path(shown));
    }
    struct Closer {
        DIR* d;
        ~Closer() { ::closedir(d); }
    } closer{dir};
    const int fd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        std::string_view name = entry->d_name;
        // Hidden entries (the metadata directory, temporary files of an
        // interrupted write) and names that are not text are not spec files.
        if (name.front() == '.' || !utf8::is_valid(name)) continue;
        const unsigned char type = entry_type(fd, *entry);
        if (type == DT_DIR) {
            // Nothing deeper could be a spec path.
            if (prefix.size() + name.size() + 1 + kExtension.size() > spec::kMaxSpecPathBytes) continue;
            int child = ::openat(fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) continue;  // replaced meanwhile
                return io_error(errno).wrap("reading " + display_path(shown / name));
            }
            const std::size_t kept = prefix.size();
            prefix.append(name).push_back('/');
            auto done = walk(child, prefix, shown / name, files, first_only);
            prefix.resize(kept);
            if (!done || (first_only && !files.empty())) return done;
        } else if (type == DT_REG) {
            if (name.size() < kExtension.size() || !name.ends_with(kExtension)) continue;
            std::string path = prefix + std::string(name);
            if (!spec::is_valid_spec_path(path)) continue;
            if (first_only) {
                files.emplace(std::move(path), std::string());
                return {};
            }
            // O_NONBLOCK: should the entry have become a FIFO, opening it
            // must not wait for a writer.
            Fd file(::openat(fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (file.get() < 0) {
                if (errno == ELOOP) continue;
                return io_error(errno).wrap("reading " + display_path(shown / name));
            }
            auto content = read_regular(file.get());
            if (!content) return std::move(content).error().wrap("reading " + display_path(shown / name));
            if (*content) files.insert_or_assign(std::move(path), std::move(**content));
        }
        // Links, devices, sockets and FIFOs are skipped.
    }
    if (errno != 0) return io_error(errno);
    return {};
}

// Moves the written file `temp` over `name` in `dir`, keeping the
// permissions of a regular file that was there; 0 or the errno value.
int replace(int dir, const std::string& temp, const std::string& name) {
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (S_ISREG(st.st_mode) && ::fchmodat(dir, temp.c_str(), st.st_mode & 07777, 0) != 0) return errno;
    }
    return ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0 ? 0 : errno;
}

}  // namespace

Expected<Fd> open_directory(const std::filesystem::path& path, bool create) {
    if (create) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec) return Error::plain(io_error_text(ec));
    }
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return io_error(errno);
    return fd;
}

Expected<Fd> open_child_directory(int parent, const std::string& name, const std::filesystem::path& shown,
                                  bool create) {
    for (int attempt = 0;; ++attempt) {
        Fd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd.get() >= 0) return fd;
        const int code = errno;
        if (code == ENOENT && attempt == 0) {
            if (!create) return Fd();
            if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return io_error(errno);
            continue;
        }
        if (code == ELOOP || code == ENOTDIR) {
            struct stat st;
            if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(st.st_mode)) return Error::plain(display_path(shown) + " is a symbolic link");
                if (!S_ISDIR(st.st_mode)) return Error::plain(display_path(shown) + " is not a directory");
            }
        }
        return io_error(code);
    }
}

Expected<void> remove_all_at(int parent, const std::string& name, const std::filesystem::path& shown) {
    struct stat st;
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        return io_error(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(parent, name.c_str(), 0) != 0 && errno != ENOENT) return io_error(errno);
        return {};
    }
    int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return io_error(errno);
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        int code = errno;
        ::close(fd);
        return io_error(code);
    }
    std::vector<std::string> children;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        std::string_view child = entry->d_name;
        if (child != "." && child != "..") children.emplace_back(child);
    }
    const int listing_error = errno;
    Expected<void> result;
    if (listing_error != 0) result = io_error(listing_error);
    for (const std::string& child : children) {
        if (!result) break;
        result = remove_all_at(::dirfd(dir), child, shown / child);
    }
    ::closedir(dir);
    if (!result) return result;
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return io_error(errno);
    return {};
}

Expected<int> TreeWriter::parent_of(std::string_view spec_path, bool create) {
    std::vector<std::string_view> names = split_names(spec_path);
    names.pop_back();
    std::size_t common = 0;
    while (common < chain_.size() && common < names.size() && chain_[common].first == names[common]) ++common;
    chain_.erase(chain_.begin() + static_cast<std::ptrdiff_t>(common), chain_.end());
    std::filesystem::path shown = top_path_;
    for (std::size_t i = 0; i < names.size(); ++i) {
        shown /= names[i];
        if (i < common) continue;
        const int parent = i == 0 ? top_.get() : chain_[i - 1].second.get();
        std::string name(names[i]);
        auto fd = open_child_directory(parent, name, shown, create);
        if (!fd) return std::move(fd).error();
        if (fd->get() < 0) return -1;
        chain_.emplace_back(std::move(name), std::move(*fd));
    }
    return names.empty() ? top_.get() : chain_.back().second.get();
}

Expected<void> TreeWriter::write(std::string_view spec_path, std::string_view content, Mode mode) {
    if (!spec::is_valid_spec_path(spec_path)) {
        return not_a_spec_path(spec_path).wrap("writing " + display_path(top_path_ / spec_path));
    }
    return write_checked(spec_path, content, mode);
}

Expected<void> TreeWriter::write_file(std::string_view relative, std::string_view content, Mode mode) {
    for (std::string_view name : split_names(relative)) {
        if (name.empty() || name == "." || name == "..") {
            return Error::plain("invalid file name " + quoted(relative))
                .wrap("writing " + display_path(top_path_ / relative));
        }
    }
    return write_checked(relative, content, mode);
}

Expected<void> TreeWriter::write_checked(std::string_view spec_path, std::string_view content, Mode mode) {
    const std::filesystem::path target = top_path_ / spec_path;
    auto fail = [&](Error cause) -> Expected<void> { return cause.wrap("writing " + display_path(target)); };
    auto parent = parent_of(spec_path, true);
    if (!parent) return fail(std::move(parent).error());
    const int dir = *parent;
    const std::string name(spec_path.substr(spec_path.rfind('/') + 1));

    if (mode == Mode::Fresh) {
        int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return fail(io_error(errno));
        FileDescriptor file(fd);
        int code = write_all(file.get(), content);
        const int closed = file.close();
        if (code == 0) code = closed;
        if (code != 0) return fail(io_error(code));
        return {};
    }

    // A hidden temporary file takes the content, then its name: a crash
    // leaves the old file or the new one, and at worst a hidden file that
    // walks skip. The rename replaces whatever is at the name (a link
    // included) without following it.
    if (temp_prefix_.empty()) temp_prefix_ = ".wm-write-" + std::to_string(::getpid()) + "-";
    std::string temp;
    int fd = -1;
    for (;;) {
        temp = temp_prefix_ + std::to_string(temp_counter_++);
        fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) break;
        if (errno != EEXIST) return fail(io_error(errno));
    }
    FileDescriptor file(fd);
    int code = write_all(file.get(), content);
    const int closed = file.close();
    if (code == 0) code = closed;
    // Most names are new: taken without a look at what is there.
    if (code == 0 && ::renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) != 0) {
        code = errno;
        if (code == EEXIST || code == EINVAL || code == ENOSYS) code = replace(dir, temp, name);
    }
    if (code != 0) {
        ::unlinkat(dir, temp.c_str(), 0);
        return fail(io_error(code));
    }
    return {};
}

bool TreeWriter::link(std::string_view spec_path, int from, std::size_t size) {
    if (!spec::is_valid_spec_path(spec_path)) return false;
    auto parent = parent_of(spec_path, true);
    if (!parent || *parent < 0) return false;
    const std::string source(spec_path);
    const std::string name(spec_path.substr(spec_path.rfind('/') + 1));
    if (::linkat(from, source.c_str(), *parent, name.c_str(), 0) != 0) return false;
    struct stat st;
    if (::fstatat(*parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) == size)
        return true;
    ::unlinkat(*parent, name.c_str(), 0);
    return false;
}

Expected<bool> TreeWriter::take(std::string_view spec_path, int from) {
    const std::filesystem::path target = top_path_ / spec_path;
    auto fail = [&](Error cause) -> Expected<bool> { return cause.wrap("writing " + display_path(target)); };
    if (!spec::is_valid_spec_path(spec_path)) return fail(not_a_spec_path(spec_path));
    auto parent = parent_of(spec_path, true);
    if (!parent) return fail(std::move(parent).error());
    const std::string source(spec_path);
    const std::string name(spec_path.substr(spec_path.rfind('/') + 1));
    if (::renameat(from, source.c_str(), *parent, name.c_str()) != 0) {
        if (errno == ENOENT) return false;
        return fail(io_error(errno));
    }
    return true;
}

Expected<void> TreeWriter::remove(std::string_view spec_path) {
    const std::filesystem::path target = top_path_ / spec_path;
    auto fail = [&](Error cause) -> Expected<void> { return cause.wrap("removing " + display_path(target)); };
    if (!spec::is_valid_spec_path(spec_path)) return fail(not_a_spec_path(spec_path));
    auto parent = parent_of(spec_path, false);
    if (!parent) return fail(std::move(parent).error());
    if (*parent < 0) return {};
    const std::string name(spec_path.substr(spec_path.rfind('/') + 1));
    if (::unlinkat(*parent, name.c_str(), 0) != 0 && errno != ENOENT) return fail(io_error(errno));
    // Directories left empty go, innermost first; the first that is not
    // empty (or cannot be removed) ends it.
    while (!chain_.empty()) {
        const int above = chain_.size() == 1 ? top_.get() : chain_[chain_.size() - 2].second.get();
        if (::unlinkat(above, chain_.back().first.c_str(), AT_REMOVEDIR) != 0) break;
        chain_.pop_back();
    }
    return {};
}

Expected<std::optional<std::string>> read_regular(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return io_error(errno);
    if (!S_ISREG(st.st_mode)) return std::optional<std::string>();
    const auto declared = static_cast<std::uint64_t>(st.st_size);
    if (declared > kMaxSpecFileBytes) return larger_than_limit();
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(declared) + 1);
    std::size_t total = 0;
    for (;;) {
        if (total == bytes.size()) {
            if (bytes.size() > kMaxSpecFileBytes) return larger_than_limit();
            bytes.resize(std::min<std::size_t>(bytes.size() * 2, kMaxSpecFileBytes + 1));
        }
        ssize_t n = ::read(fd, bytes.data() + total, bytes.size() - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            return io_error(errno);
        }
        if (n == 0) break;
        total += static_cast<std::size_t>(n);
        // A short read that reaches the size the file had is its end.
        if (total == declared && total < bytes.size()) break;
    }
    if (total > kMaxSpecFileBytes) return larger_than_limit();
    bytes.resize(total);
    return std::optional<std::string>(std::move(bytes));
}

namespace {

Expected<SpecFileMap> walk_top(const std::filesystem::path& top, bool first_only) {
    SpecFileMap files;
    struct stat st;
    if (::stat(top.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return files;
    int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return io_error(errno).wrap("reading " + display_path(top));
    std::string prefix;
    auto done = walk(fd, prefix, top, files, first_only);
    if (!done) return done.error();
    return files;
}

}  // namespace

Expected<SpecFileMap> read_tree(const std::filesystem::path& top) { return walk_top(top, false); }

Expected<bool> holds_spec_file(const std::filesystem::path& top) {
    auto found = walk_top(top, true);
    if (!found) return std::move(found).error();
    return !found->empty();
}

}  // namespace wm::commands::tree
