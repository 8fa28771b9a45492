// The revision archive: a gzip-compressed tar of the spec files, unpacked in
// memory. The server is trusted with the content, not with the shape: names
// must be spec paths, only regular files count, sizes are limited before
// anything is allocated, and a path that is also another path's directory is
// refused, so nothing in the archive can write outside the tree or make the
// tree unwritable.

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "wm/commands/working_copy.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/core/shared_library.hpp"
#include "wm/core/utf8.hpp"
#include "wm/output/visible_text.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {

namespace {

// libarchive is opened when the first archive is read, not at start-up: with
// it come libxml2 and half a dozen compression libraries that every other
// command would load for nothing. The functions used, each under its name
// without "archive_".
#define WM_ARCHIVE_FUNCTIONS(X)  \
    X(read_new)                  \
    X(read_free)                 \
    X(read_support_filter_gzip)  \
    X(read_support_format_tar)   \
    X(read_open_memory)          \
    X(read_next_header)          \
    X(read_data)                 \
    X(read_data_skip)            \
    X(error_string)              \
    X(entry_filetype)            \
    X(entry_hardlink)            \
    X(entry_sparse_count)        \
    X(entry_pathname)            \
    X(entry_size_is_set)         \
    X(entry_size)

struct ArchiveLibrary {
#define WM_ARCHIVE_MEMBER(name) decltype(&::archive_##name) name = nullptr;
    WM_ARCHIVE_FUNCTIONS(WM_ARCHIVE_MEMBER)
#undef WM_ARCHIVE_MEMBER
};

// The library, or "the archive library libarchive.so.13 cannot be loaded:
// {reason}" on this use and every later one.
Expected<const ArchiveLibrary*> archive_library() {
    return load_library_once<ArchiveLibrary>(
        "the archive library", "libarchive.so.13", [](SharedLibrary& library, ArchiveLibrary& f) {
#define WM_ARCHIVE_RESOLVE(name) library.resolve("archive_" #name, f.name);
            WM_ARCHIVE_FUNCTIONS(WM_ARCHIVE_RESOLVE)
#undef WM_ARCHIVE_RESOLVE
        });
}

struct ArchiveCloser {
    const ArchiveLibrary* f;
    void operator()(archive* a) const { f->read_free(a); }
};

Error reading_failure(const ArchiveLibrary& f, archive* a, std::string_view fallback) {
    const char* text = f.error_string(a);
    return Error::plain(text != nullptr && *text != '\0' ? std::string(text) : std::string(fallback))
        .wrap("reading the revision archive");
}

// "16 MiB", "1 GiB"; other sizes in bytes.
std::string size_text(std::uint64_t bytes) {
    if (bytes != 0 && bytes % (1u << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes != 0 && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

Error entry_too_large(std::string_view name, std::uint64_t limit) {
    return Error::plain("archive entry " + std::string(name) + " is larger than " + size_text(limit));
}

Error archive_too_large(std::uint64_t limit) {
    return Error::plain("the revision archive unpacks to more than " + size_text(limit));
}

// What one more name costs in the map beside its bytes (node, pointers,
// string headers), roughly.
constexpr std::uint64_t kEntryOverhead = 128;

// A regular file, as opposed to links, directories, devices and entries
// whose stored bytes expand into holes.
bool is_plain_file(const ArchiveLibrary& f, archive_entry* entry) {
    return f.entry_filetype(entry) == AE_IFREG && f.entry_hardlink(entry) == nullptr &&
           f.entry_sparse_count(entry) == 0;
}

}  // namespace

Expected<SpecFileMap> read_spec_archive(std::string_view bytes, const ArchiveLimits& limits) {
    // libarchive would read a plain tar as well; the server sends gzip.
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0x1f ||
        static_cast<unsigned char>(bytes[1]) != 0x8b)
        return Error::plain("the revision archive is not gzip data");

    Expected<const ArchiveLibrary*> library = archive_library();
    if (!library) return library.error();
    const ArchiveLibrary& f = **library;
    std::unique_ptr<archive, ArchiveCloser> reader(f.read_new(), ArchiveCloser{&f});
    if (!reader) return Error::plain("out of memory").wrap("reading the revision archive");
    archive* a = reader.get();
    f.read_support_filter_gzip(a);
    f.read_support_format_tar(a);
    if (f.read_open_memory(a, bytes.data(), bytes.size()) != ARCHIVE_OK)
        return reading_failure(f, a, "cannot open the archive");

    SpecFileMap files;
    std::uint64_t total = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        int status = f.read_next_header(a, &entry);
        if (status == ARCHIVE_EOF) break;
        // A warning (a name that does not convert to the C locale, for one)
        // still gives the entry; its raw name is checked below.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return reading_failure(f, a, "damaged archive");
        if (!is_plain_file(f, entry)) {
            if (f.read_data_skip(a) != ARCHIVE_OK) return reading_failure(f, a, "damaged archive");
            continue;
        }
        const char* raw = f.entry_pathname(entry);
        std::string name = raw != nullptr ? raw : "";
        if (!utf8::is_valid(name))
            return Error::plain("archive entry name " + output::visible_text(name) + " is not UTF-8")
                .wrap("reading the revision archive");
        if (!spec::is_valid_spec_path(name)) return invalid_archive_path_error(output::visible_text(name));

        // The declared size is checked before reading, and the bytes read are
        // counted as well, so a header cannot make us allocate or expand more.
        if (f.entry_size_is_set(entry) && static_cast<std::uint64_t>(f.entry_size(entry)) > limits.entry_bytes)
            return entry_too_large(name, limits.entry_bytes);
        std::string content;
        if (f.entry_size_is_set(entry)) content.reserve(static_cast<std::size_t>(f.entry_size(entry)));
        char buffer[64 * 1024];
        for (;;) {
            la_ssize_t n = f.read_data(a, buffer, sizeof buffer);
            if (n < 0) return reading_failure(f, a, "damaged archive");
            if (n == 0) break;
            if (content.size() + static_cast<std::uint64_t>(n) > limits.entry_bytes)
                return entry_too_large(name, limits.entry_bytes);
            content.append(buffer, static_cast<std::size_t>(n));
        }
        // A name given twice keeps the later content; only that one counts.
        // What is kept counts: the bytes, and the name with the map's own
        // share, so that countless small entries are bounded as well.
        if (auto it = files.find(name); it != files.end()) {
            total -= it->second.size();
        } else {
            total += name.size() + kEntryOverhead;
        }
        total += content.size();
        if (total > limits.total_bytes) return archive_too_large(limits.total_bytes);
        files.insert_or_assign(std::move(name), std::move(content));
    }

    // A name that is also the directory of another could not be written: the
    // file and the directory cannot both exist.
    for (const auto& [path, content] : files) {
        auto below = files.lower_bound(path + "/");
        if (below != files.end() && below->first.starts_with(path + "/"))
            return Error::plain(path + " is both a file and the directory of " + below->first)
                .wrap("reading the revision archive");
    }
    return files;
}

}  // namespace wm::commands
