// Finding the working copy, reading its trees and writing its files, base
// tree and base.json.

#include "wm/commands/working_copy.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tree_files.hpp"
#include "wm/api/private_file.hpp"
#include "wm/core/io_error.hpp"

namespace wm::commands {

namespace {

using tree::display;
using tree::Fd;

constexpr const char* kMetadata = ".wendlemarch";
constexpr const char* kBase = "base";
constexpr const char* kBaseNew = "base.new";
constexpr const char* kBaseOld = "base.old";

// Refuses a metadata directory or base tree that is a link or a file, so
// that nothing is written or removed through it.
Expected<void> check_real_directory(int parent, const char* name, const std::filesystem::path& shown) {
    struct stat st;
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        return io_error(errno);
    }
    if (S_ISLNK(st.st_mode)) return Error::plain(display(shown) + " is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return Error::plain(display(shown) + " is not a directory");
    return {};
}

// Checks `.wendlemarch` and its base tree below `root` without writing.
Expected<void> check_metadata(const std::filesystem::path& root) {
    int root_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0) return errno == ENOENT ? Expected<void>() : Expected<void>(io_error(errno));
    Fd root_dir(root_fd);
    const std::filesystem::path meta = root / kMetadata;
    if (auto ok = check_real_directory(root_dir.get(), kMetadata, meta); !ok) return ok;
    Fd meta_dir(::openat(root_dir.get(), kMetadata, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!meta_dir) return {};
    return check_real_directory(meta_dir.get(), kBase, meta / kBase);
}

// The metadata directory of `root`, made when missing; never a link.
Expected<Fd> open_metadata(const std::filesystem::path& root) {
    auto root_dir = tree::open_directory(root, false);
    if (!root_dir) return std::move(root_dir).error();
    return tree::open_child_directory(root_dir->get(), kMetadata, root / kMetadata, true);
}

Expected<WorkingCopy> read_candidate(const std::filesystem::path& dir, const std::filesystem::path& candidate) {
    const std::string context = "reading " + display(candidate);
    Fd fd(::open(candidate.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return io_error(errno).wrap(context);
    auto text = tree::read_regular(fd.get());
    if (!text) return std::move(text).error().wrap(context);
    if (!*text) return Error::plain("not a regular file").wrap(context);
    auto info = BaseInfo::deserialize(**text);
    if (!info) return Error::plain(info.error()).wrap(context);
    return WorkingCopy{dir, std::move(*info)};
}

}  // namespace

Expected<std::optional<WorkingCopy>> WorkingCopy::discover(const std::filesystem::path& start) {
    std::filesystem::path dir = start;
    for (;;) {
        const std::filesystem::path candidate = dir / kMetadata / "base.json";
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            auto found = read_candidate(dir, candidate);
            if (!found) return std::move(found).error();
            return std::optional<WorkingCopy>(std::move(*found));
        }
        // Lexical parents only. The parent of "/" is "/" itself, and a
        // relative path ends in the empty path (the current directory).
        if (dir.empty()) break;
        std::filesystem::path parent = dir.parent_path();
        if (parent == dir) break;
        dir = std::move(parent);
    }
    return std::optional<WorkingCopy>();
}

Expected<WorkingCopy> WorkingCopy::open(const std::filesystem::path& start) {
    auto found = discover(start);
    if (!found) return std::move(found).error();
    if (!*found) return Error::plain("not in a working copy (run `wendlectl spec pull` first)");
    return std::move(**found);
}

Expected<SpecFileMap> WorkingCopy::read_base() const { return tree::read_tree(base_dir()); }

Expected<SpecFileMap> WorkingCopy::read_working() const { return tree::read_tree(root); }

Expected<Overlay> WorkingCopy::changes(ValidationCache* cache) const {
    auto base = read_base();
    if (!base) return std::move(base).error();
    auto working = read_working();
    if (!working) return std::move(working).error();
    return compute_overlay(*base, *working, cache);
}

Expected<WorkingCopy> WorkingCopy::checkout(const std::filesystem::path& dir, std::int64_t revision,
                                            const SpecFileMap& tree) {
    if (auto ok = check_metadata(dir); !ok) return ok.error().wrap("writing " + display(dir / kMetadata));
    auto top = tree::open_directory(dir, true);
    if (!top) return std::move(top).error();
    auto old = tree::read_tree(dir / kMetadata / kBase);
    if (!old) return std::move(old).error();

    tree::TreeWriter writer(std::move(*top), dir);
    for (const auto& [path, content] : *old) {
        if (tree.contains(path)) continue;
        if (auto ok = writer.remove(path); !ok) return ok.error();
    }
    for (const auto& [path, content] : tree) {
        if (auto ok = writer.write(path, content); !ok) return ok.error();
    }

    WorkingCopy wc{dir, BaseInfo{revision, std::nullopt}};
    if (auto ok = wc.write_base(tree); !ok) return ok.error();
    if (auto ok = wc.write_base_info(); !ok) return ok.error();
    return wc;
}

Expected<void> WorkingCopy::write_base(const SpecFileMap& tree) const {
    const std::filesystem::path base = base_dir();
    const std::filesystem::path fresh = metadata_dir() / kBaseNew;
    const std::string context = "writing " + display(base);
    auto meta = open_metadata(root);
    if (!meta) return std::move(meta).error().wrap(context);
    const int meta_fd = meta->get();
    if (auto ok = check_real_directory(meta_fd, kBase, base); !ok) return ok.error().wrap(context);

    // A tree left by an interrupted write goes first.
    if (auto ok = tree::remove_all_at(meta_fd, kBaseNew, fresh); !ok) return ok.error().wrap(context);
    if (auto ok = tree::remove_all_at(meta_fd, kBaseOld, metadata_dir() / kBaseOld); !ok)
        return ok.error().wrap(context);
    if (::mkdirat(meta_fd, kBaseNew, 0777) != 0) return io_error(errno).wrap(context);
    auto fresh_dir = tree::open_child_directory(meta_fd, kBaseNew, fresh, false);
    if (!fresh_dir) return std::move(fresh_dir).error().wrap(context);
    if (!*fresh_dir) return io_error(ENOENT).wrap(context);
    {
        tree::TreeWriter writer(std::move(*fresh_dir), fresh);
        for (const auto& [path, content] : tree) {
            if (auto ok = writer.write(path, content, tree::TreeWriter::Mode::Fresh); !ok) return ok;
        }
    }

    // The new tree takes the old one's place in one step; readers see the
    // old tree or the new one. Without RENAME_EXCHANGE (some file systems),
    // the old tree is moved aside first.
    const char* leftover = kBaseNew;
    if (::renameat2(meta_fd, kBaseNew, meta_fd, kBase, RENAME_EXCHANGE) != 0) {
        const int code = errno;
        if (code == ENOENT) {
            if (::renameat(meta_fd, kBaseNew, meta_fd, kBase) != 0) return io_error(errno).wrap(context);
            return {};
        }
        if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) return io_error(code).wrap(context);
        if (::renameat(meta_fd, kBase, meta_fd, kBaseOld) != 0) return io_error(errno).wrap(context);
        if (::renameat(meta_fd, kBaseNew, meta_fd, kBase) != 0) return io_error(errno).wrap(context);
        leftover = kBaseOld;
    }
    // The old tree is no longer read; should removing it fail, the next
    // write removes it.
    (void)tree::remove_all_at(meta_fd, leftover, metadata_dir() / leftover);
    return {};
}

Expected<void> WorkingCopy::write_base_info() const {
    auto meta = open_metadata(root);
    if (!meta) return std::move(meta).error();
    try {
        api::write_private_file(metadata_dir() / "base.json", base.to_file_text(), 0644);
    } catch (const Error& error) {
        return error;
    }
    return {};
}

Expected<void> WorkingCopy::apply_file(std::string_view spec_path, const std::optional<std::string>& content) const {
    auto top = tree::open_directory(root, false);
    if (!top) return std::move(top).error();
    tree::TreeWriter writer(std::move(*top), root);
    return content ? writer.write(spec_path, *content) : writer.remove(spec_path);
}

Expected<std::string> WorkingCopy::relative_path(const std::filesystem::path& cwd, std::string_view given) const {
    const std::filesystem::path path = normalize_path(cwd / std::filesystem::path(given));
    const std::filesystem::path top = normalize_path(root);
    auto p = path.begin();
    for (auto t = top.begin(); t != top.end(); ++t, ++p) {
        if (p == path.end() || *p != *t)
            return Error::plain(std::string(given) + " is outside the working copy " + display(root));
    }
    std::string out;
    for (; p != path.end(); ++p) {
        if (!out.empty()) out.push_back('/');
        out += p->native();
    }
    return out;
}

Expected<SpecFileMap> read_spec_tree(const std::filesystem::path& dir) { return tree::read_tree(dir); }

Expected<void> write_tree_file(const std::filesystem::path& top, std::string_view spec_path,
                               std::string_view content) {
    auto dir = tree::open_directory(top, true);
    if (!dir) return std::move(dir).error().wrap("writing " + display(top / spec_path));
    return tree::TreeWriter(std::move(*dir), top).write(spec_path, content);
}

Expected<void> remove_tree_file(const std::filesystem::path& top, std::string_view spec_path) {
    Fd dir(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        if (errno == ENOENT) return {};
        return io_error(errno).wrap("removing " + display(top / spec_path));
    }
    return tree::TreeWriter(std::move(dir), top).remove(spec_path);
}

}  // namespace wm::commands
