#pragma once
// A system library opened by its soname when it is first needed instead of
// linked: a command that never needs it does not pay for loading its tree of
// dependencies at start-up. The library is opened once and never closed; the
// functions a component calls are resolved by name into a table of pointers
// (usually filled by an X-macro list), and every call goes through that table,
// so there is one code path whether the library was loaded earlier or not.
//
//     const Table* table = load_library_once<Table>("the archive library", "libarchive.so.13",
//         [](SharedLibrary& library, Table& t) { library.resolve("archive_read_new", t.read_new); });
//
// A library that cannot be opened, or lacks one of the symbols, gives the same
// error on the first use and on every later one:
// "{role} {soname} cannot be loaded: {reason}".

#include <optional>
#include <string>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"

namespace wm {

class SharedLibrary {
public:
    // Opens `soname` (RTLD_NOW | RTLD_LOCAL); a failure is kept, not thrown.
    // `role` names the library in the error ("the HTTP library").
    SharedLibrary(std::string role, std::string soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Points `function` at the symbol `name`. Once anything failed, does
    // nothing; a missing symbol is the failure "no symbol {name}".
    template <class Function>
    void resolve(const char* name, Function& function) {
        if (void* symbol = find(name)) function = reinterpret_cast<Function>(symbol);
    }

    // Records a failure found by the caller (an initialisation that failed);
    // the first failure is the one kept.
    void fail(std::string reason);

    bool ok() const { return !failure_; }
    // Nothing, or the error "{role} {soname} cannot be loaded: {reason}".
    Expected<void> status() const;

private:
    void* find(const char* name);

    std::string role_;
    std::string soname_;
    void* handle_ = nullptr;
    std::optional<std::string> failure_;
};

// The table of a library, opened and filled by `fill(library, table)` on the
// first call (thread-safe; each call site has its own table), or the error of
// that first attempt. Neither the library nor the table is ever destroyed, so
// objects torn down at exit still find their cleanup functions.
template <class Table, class Fill>
Expected<const Table*> load_library_once(const char* role, const char* soname, Fill fill) {
    struct Loaded {
        SharedLibrary library;
        Table table{};
    };
    static const Loaded& loaded = *[&] {
        auto* fresh = new Loaded{SharedLibrary(role, soname)};
        if (fresh->library.ok()) fill(fresh->library, fresh->table);
        return fresh;
    }();
    if (Expected<void> status = loaded.library.status(); !status) return status.error();
    return &loaded.table;
}

}  // namespace wm
