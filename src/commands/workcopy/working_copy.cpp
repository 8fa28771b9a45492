// Finding the working copy, reading its trees and writing its files, base
// tree and base.json.

#include "wm/commands/working_copy.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <thread>

#include "tree_files.hpp"
#include "wm/api/private_file.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/json.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {

namespace {

using tree::Fd;

constexpr const char* kMetadata = ".wendlemarch";
constexpr const char* kBase = "base";
constexpr const char* kBaseNew = "base.new";
constexpr const char* kBaseOld = "base.old";
constexpr const char* kBaseStage = "base.stage";
constexpr const char* kJournal = "base.journal";
constexpr const char* kJournalTemp = "base.journal.tmp";

// Refuses a metadata directory or base tree that is a link or a file, so
// that nothing is written or removed through it.
Expected<void> check_real_directory(int parent, const char* name, const std::filesystem::path& shown) {
    struct stat st;
    if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {};
        return io_error(errno);
    }
    if (S_ISLNK(st.st_mode)) return Error::plain(display_path(shown) + " is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return Error::plain(display_path(shown) + " is not a directory");
    return {};
}

// Checks `.wendlemarch` and its base tree below `root` without writing.
// A root that is absent passes: checkout makes it.
Expected<void> check_metadata(const std::filesystem::path& root) {
    int root_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root_fd < 0) {
        if (errno == ENOENT) return {};
        return io_error(errno).wrap("writing " + display_path(root));
    }
    Fd root_dir(root_fd);
    const std::filesystem::path meta = root / kMetadata;
    const std::string context = "writing " + display_path(root);
    if (auto ok = check_real_directory(root_dir.get(), kMetadata, meta); !ok) return ok.error().wrap(context);
    Fd meta_dir(::openat(root_dir.get(), kMetadata, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (meta_dir.get() < 0) return {};
    if (auto ok = check_real_directory(meta_dir.get(), kBase, meta / kBase); !ok) return ok.error().wrap(context);
    return {};
}

// The metadata directory of `root`, made when missing; never a link.
Expected<Fd> open_metadata(const std::filesystem::path& root) {
    auto root_dir = tree::open_directory(root, false);
    if (!root_dir) return std::move(root_dir).error();
    return tree::open_child_directory(root_dir->get(), kMetadata, root / kMetadata, true);
}

Expected<WorkingCopy> read_candidate(const std::filesystem::path& dir, const std::filesystem::path& candidate) {
    const std::string context = "reading " + display_path(candidate);
    Fd fd(::open(candidate.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return io_error(errno).wrap(context);
    auto text = tree::read_regular(fd.get());
    if (!text) return std::move(text).error().wrap(context);
    if (!*text) return Error::plain("not a regular file").wrap(context);
    auto info = BaseInfo::deserialize(**text);
    if (!info) return Error::plain(info.error()).wrap(context);
    return WorkingCopy{dir, std::move(*info)};
}

std::string base_context(const WorkingCopy& wc) { return "writing " + display_path(wc.base_dir()); }

Expected<void> lock_metadata(int meta_fd);
Expected<void> finish_base_update(const WorkingCopy& wc, int meta_fd);

// Fills `.wendlemarch/base.new` with `tree`, after clearing what an
// interrupted write left; gives the metadata directory. A file whose bytes
// are those of `current` (the base tree as it is) becomes a second name of
// the current file: base files are only ever replaced, never written in
// place, so the two trees may share them, and most of a new revision then
// costs neither a write nor, once the old tree goes, a release of its blocks.
Expected<Fd> fill_new_base(const WorkingCopy& wc, const SpecFileMap& tree, const SpecFileMap* current = nullptr) {
    const std::filesystem::path fresh = wc.metadata_dir() / kBaseNew;
    const std::string context = base_context(wc);
    auto meta = open_metadata(wc.root);
    if (!meta) return std::move(meta).error().wrap(context);
    const int meta_fd = meta->get();
    if (auto ok = check_real_directory(meta_fd, kBase, wc.base_dir()); !ok) return ok.error().wrap(context);
    if (auto ok = lock_metadata(meta_fd); !ok) return ok.error().wrap("locking " + display_path(wc.metadata_dir()));
    if (auto ok = finish_base_update(wc, meta_fd); !ok) return ok.error();

    if (auto ok = tree::remove_all_at(meta_fd, kBaseNew, fresh); !ok) return ok.error().wrap(context);
    if (auto ok = tree::remove_all_at(meta_fd, kBaseOld, wc.metadata_dir() / kBaseOld); !ok)
        return ok.error().wrap(context);
    if (::mkdirat(meta_fd, kBaseNew, 0777) != 0) return io_error(errno).wrap(context);
    auto fresh_dir = tree::open_child_directory(meta_fd, kBaseNew, fresh, false);
    if (!fresh_dir) return std::move(fresh_dir).error().wrap(context);
    if (fresh_dir->get() < 0) return io_error(ENOENT).wrap(context);
    tree::TreeWriter writer(std::move(*fresh_dir), fresh);
    Fd old_base;
    if (current != nullptr) {
        auto opened = tree::open_child_directory(meta_fd, kBase, wc.base_dir(), false);
        if (opened) old_base = std::move(*opened);
    }
    for (const auto& [path, content] : tree) {
        if (old_base.get() >= 0) {
            auto it = current->find(path);
            if (it != current->end() && it->second == content && writer.link(path, old_base.get(), content.size()))
                continue;
        }
        if (auto ok = writer.write(path, content, tree::TreeWriter::Mode::Fresh); !ok) return ok.error();
    }
    return std::move(*meta);
}

// The filled tree takes the old one's place in one step: readers see the old
// tree or the new one. Without RENAME_EXCHANGE (some file systems) the old
// tree is moved aside first. Gives the name the old tree is left under.
Expected<const char*> swap_in_new_base(const WorkingCopy& wc, int meta_fd) {
    if (::renameat2(meta_fd, kBaseNew, meta_fd, kBase, RENAME_EXCHANGE) == 0) return kBaseNew;
    const int code = errno;
    if (code == ENOENT) {
        if (::renameat(meta_fd, kBaseNew, meta_fd, kBase) != 0) return io_error(errno).wrap(base_context(wc));
        return nullptr;
    }
    if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) return io_error(code).wrap(base_context(wc));
    if (::renameat(meta_fd, kBase, meta_fd, kBaseOld) != 0) return io_error(errno).wrap(base_context(wc));
    if (::renameat(meta_fd, kBaseNew, meta_fd, kBase) != 0) return io_error(errno).wrap(base_context(wc));
    return kBaseOld;
}

// The old tree is no longer read; should removing it fail, the next write
// removes it.
void remove_old_base(const WorkingCopy& wc, int meta_fd, const char* leftover) {
    if (leftover != nullptr) (void)tree::remove_all_at(meta_fd, leftover, wc.metadata_dir() / leftover);
}

// Holds the metadata directory's lock: base tree writers take it, so a
// pending update is finished by one process at a time.
Expected<void> lock_metadata(int meta_fd) {
    while (::flock(meta_fd, LOCK_EX) != 0) {
        if (errno != EINTR) return io_error(errno);
    }
    return {};
}

// An update of the base tree in place: the files of the new revision that
// differ from the old one's are written to `.wendlemarch/base.stage`, then
// this record is stored as `.wendlemarch/base.journal`. From that moment the
// update is decided: whoever finds the journal (the writer itself, or the
// next command that opens the working copy after a crash) removes the files
// the revision lacks, moves the staged files in, writes base.json and
// removes the journal last. Every step may be done again, so a crash while
// finishing is finished by the next one; without a journal a staging
// directory is a leftover and goes.
struct BaseUpdate {
    std::string base_json;              // base.json's text once done
    std::vector<std::string> removed;   // base files the new revision lacks
    std::vector<std::string> replaced;  // staged files, new or changed
};

std::string journal_text(const BaseUpdate& update) {
    Json record = Json::object();
    record["base_json"] = update.base_json;
    record["removed"] = update.removed;
    record["replaced"] = update.replaced;
    return json::to_compact(record) + "\n";
}

Expected<BaseUpdate> read_journal(std::string_view text) {
    auto record = json::parse(text);
    if (!record) return std::move(record).error();
    BaseUpdate update;
    auto base_json = json::string_member(*record, "base_json");
    if (!base_json || !BaseInfo::deserialize(*base_json)) return Error::plain("no valid base_json");
    update.base_json = *base_json;
    for (auto [key, paths] : {std::pair{"removed", &update.removed}, std::pair{"replaced", &update.replaced}}) {
        const Json* list = json::array_member(*record, key);
        if (list == nullptr) return Error::plain(std::string("no ") + key + " list");
        for (const Json& path : *list) {
            if (!path.is_string() || !spec::is_valid_spec_path(path.get_ref<const std::string&>()))
                return Error::plain(std::string("an invalid path in ") + key);
            paths->push_back(path.get<std::string>());
        }
    }
    return update;
}

// Carries out a decided update (see BaseUpdate) and removes its journal.
Expected<void> apply_base_update(const WorkingCopy& wc, int meta_fd, const BaseUpdate& update) {
    const std::string context = base_context(wc);
    auto base_fd = tree::open_child_directory(meta_fd, kBase, wc.base_dir(), true);
    if (!base_fd) return std::move(base_fd).error().wrap(context);
    tree::TreeWriter base(std::move(*base_fd), wc.base_dir());
    // Removals first: a new file may need the name of a directory the old
    // files leave empty.
    for (const std::string& path : update.removed) {
        if (auto ok = base.remove(path); !ok) return ok;
    }
    auto staged = tree::open_child_directory(meta_fd, kBaseStage, wc.metadata_dir() / kBaseStage, false);
    if (!staged) return std::move(staged).error().wrap(context);
    // Without a staging directory every file was moved in already.
    if (staged->get() >= 0) {
        for (const std::string& path : update.replaced) {
            if (auto moved = base.take(path, staged->get()); !moved) return std::move(moved).error();
        }
    }
    try {
        api::write_private_file(wc.metadata_dir() / "base.json", update.base_json, 0644);
    } catch (const Error& error) {
        return error;
    }
    if (auto ok = tree::remove_all_at(meta_fd, kBaseStage, wc.metadata_dir() / kBaseStage); !ok)
        return ok.error().wrap(context);
    if (::unlinkat(meta_fd, kJournal, 0) != 0 && errno != ENOENT) return io_error(errno).wrap(context);
    return {};
}

// Finishes an update a crashed command left decided; the caller holds the
// lock. Nothing to do without a journal.
Expected<void> finish_base_update(const WorkingCopy& wc, int meta_fd) {
    const std::filesystem::path journal = wc.metadata_dir() / kJournal;
    const std::string context = "finishing the update of " + display_path(wc.base_dir());
    Fd fd(::openat(meta_fd, kJournal, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return {};
        return io_error(errno).wrap("reading " + display_path(journal)).wrap(context);
    }
    auto text = tree::read_regular(fd.get());
    if (!text) return std::move(text).error().wrap("reading " + display_path(journal)).wrap(context);
    if (!*text) return Error::plain("not a regular file").wrap("reading " + display_path(journal)).wrap(context);
    auto update = read_journal(**text);
    if (!update) return std::move(update).error().wrap("reading " + display_path(journal)).wrap(context);
    if (auto ok = apply_base_update(wc, meta_fd, *update); !ok) return ok.error().wrap(context);
    return {};
}

// Before base.json of the working copy at `root` is read: finishes an
// update of the base tree that a crash interrupted.
Expected<void> recover_base(const std::filesystem::path& root) {
    struct stat st;
    if (::lstat((root / kMetadata / kJournal).c_str(), &st) != 0) return {};
    auto meta = open_metadata(root);
    if (!meta) return std::move(meta).error().wrap("writing " + display_path(root / kMetadata));
    if (auto ok = lock_metadata(meta->get()); !ok) return ok.error().wrap("locking " + display_path(root / kMetadata));
    return finish_base_update(WorkingCopy{root, {}}, meta->get());
}

// Writes the changed files of the new base tree to the staging directory
// (clearing what an interrupted write left, a pulled tree's leftovers too).
Expected<void> stage_base_files(const WorkingCopy& wc, int meta_fd, const SpecFileMap& tree,
                                const std::vector<std::string>& replaced) {
    const std::string context = base_context(wc);
    for (const char* leftover : {kBaseStage, kBaseNew, kBaseOld, kJournalTemp}) {
        if (auto ok = tree::remove_all_at(meta_fd, leftover, wc.metadata_dir() / leftover); !ok)
            return ok.error().wrap(context);
    }
    if (::mkdirat(meta_fd, kBaseStage, 0777) != 0) return io_error(errno).wrap(context);
    auto stage = tree::open_child_directory(meta_fd, kBaseStage, wc.metadata_dir() / kBaseStage, false);
    if (!stage) return std::move(stage).error().wrap(context);
    if (stage->get() < 0) return io_error(ENOENT).wrap(context);
    tree::TreeWriter writer(std::move(*stage), wc.metadata_dir() / kBaseStage);
    for (const std::string& path : replaced) {
        if (auto ok = writer.write(path, tree.at(path), tree::TreeWriter::Mode::Fresh); !ok) return ok;
    }
    return {};
}

// Writes the working files through `write_working` while the new base tree
// is filled beside the old one; nothing reads it before the swap, so the
// working copy changes in this order: working files, base tree, base.json
// (from wc.base). The old tree goes last.
Expected<void> replace_revision(const WorkingCopy& wc, Fd top, const SpecFileMap& tree, const SpecFileMap& current,
                                const std::function<Expected<void>(tree::TreeWriter&)>& write_working) {
    Expected<Fd> filled = Error::plain("not filled");
    std::thread filler([&] { filled = fill_new_base(wc, tree, &current); });
    Expected<void> written = [&] {
        tree::TreeWriter writer(std::move(top), wc.root);
        return write_working(writer);
    }();
    filler.join();
    if (!written) return written.error();
    if (!filled) return std::move(filled).error();

    auto leftover = swap_in_new_base(wc, filled->get());
    if (!leftover) return std::move(leftover).error();
    if (auto ok = wc.write_base_info(); !ok) return ok.error();
    remove_old_base(wc, filled->get(), *leftover);
    return {};
}

}  // namespace

Expected<std::optional<WorkingCopy>> WorkingCopy::discover(const std::filesystem::path& start) {
    std::filesystem::path dir = start;
    for (;;) {
        const std::filesystem::path candidate = dir / kMetadata / "base.json";
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (auto ok = recover_base(dir); !ok) return ok.error();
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
    if (auto ok = check_metadata(dir); !ok) return ok.error();
    auto top = tree::open_directory(dir, true);
    if (!top) return std::move(top).error().wrap("writing " + display_path(dir));
    auto old = tree::read_tree(dir / kMetadata / kBase);
    if (!old) return std::move(old).error();

    WorkingCopy wc{dir, BaseInfo{revision, std::nullopt}};
    auto replaced = replace_revision(wc, std::move(*top), tree, *old, [&](tree::TreeWriter& writer) -> Expected<void> {
        for (const auto& [path, content] : *old) {
            if (tree.contains(path)) continue;
            if (auto ok = writer.remove(path); !ok) return ok;
        }
        for (const auto& [path, content] : tree) {
            if (auto ok = writer.write(path, content); !ok) return ok;
        }
        return {};
    });
    if (!replaced) return replaced.error();
    return wc;
}

Expected<void> WorkingCopy::move_to(std::int64_t revision, const Overlay& updates, const SpecFileMap& tree,
                                    const SpecFileMap& current) {
    if (auto ok = check_metadata(root); !ok) return ok.error();
    auto top = tree::open_directory(root, false);
    if (!top) return std::move(top).error().wrap("writing " + display_path(root));
    auto meta = open_metadata(root);
    if (!meta) return std::move(meta).error().wrap(base_context(*this));
    const int meta_fd = meta->get();
    if (auto ok = lock_metadata(meta_fd); !ok) return ok.error().wrap("locking " + display_path(metadata_dir()));
    if (auto ok = finish_base_update(*this, meta_fd); !ok) return ok;

    WorkingCopy moved = *this;
    moved.base.revision = revision;
    BaseUpdate update{moved.base.to_file_text(), {}, {}};
    for (const auto& [path, content] : current) {
        if (!tree.contains(path)) update.removed.push_back(path);
    }
    for (const auto& [path, content] : tree) {
        auto it = current.find(path);
        if (it == current.end() || it->second != content) update.replaced.push_back(path);
    }

    // The changed base files are staged while the working files are
    // written; only then is the update decided (the journal), so a crash
    // before leaves base.json and the base tree at the old revision.
    Expected<void> staged;
    std::thread stager([&] { staged = stage_base_files(moved, meta_fd, tree, update.replaced); });
    Expected<void> written = [&] {
        tree::TreeWriter writer(std::move(*top), root);
        for (const auto& [path, content] : updates) {
            if (auto ok = content ? writer.write(path, *content) : writer.remove(path); !ok) return ok;
        }
        return Expected<void>();
    }();
    stager.join();
    if (!written) return written;
    if (!staged) return staged;

    // Written whole under a temporary name first ("base.journal.tmp").
    try {
        api::write_private_file(metadata_dir() / kJournal, journal_text(update), 0644);
    } catch (const Error& error) {
        return error.wrap("writing " + display_path(metadata_dir() / kJournal));
    }
    if (auto ok = apply_base_update(moved, meta_fd, update); !ok) return ok;
    *this = std::move(moved);
    return {};
}

Expected<void> WorkingCopy::write_base(const SpecFileMap& tree) const {
    auto filled = fill_new_base(*this, tree);
    if (!filled) return std::move(filled).error();
    auto leftover = swap_in_new_base(*this, filled->get());
    if (!leftover) return std::move(leftover).error();
    remove_old_base(*this, filled->get(), *leftover);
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
            return Error::plain(std::string(given) + " is outside the working copy " + display_path(root));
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
    if (!dir) return std::move(dir).error().wrap("writing " + display_path(top / spec_path));
    return tree::TreeWriter(std::move(*dir), top).write(spec_path, content);
}

Expected<void> remove_tree_file(const std::filesystem::path& top, std::string_view spec_path) {
    Fd dir(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) {
        if (errno == ENOENT) return {};
        return io_error(errno).wrap("removing " + display_path(top / spec_path));
    }
    return tree::TreeWriter(std::move(dir), top).remove(spec_path);
}

}  // namespace wm::commands
