// The local side of a trial run: the Test file read and validated under the
// spec path it would have, the module files its script imports, the
// working copy's Environment, and the result directory written from the
// reply.

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <system_error>

#include "workcopy/tree_files.hpp"
#include "wm/commands/test.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/error.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/json.hpp"
#include "wm/spec/base64.hpp"
#include "wm/spec/js_module.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {

namespace fs = std::filesystem;

namespace {

// The whole text of a regular file of at most the size of a spec file; the
// error is the cause alone, for the caller to name the file. A FIFO is
// refused rather than waited for.
Expected<std::string> read_text(const fs::path& path) { return wm::read_text_file(path, kMaxSpecFileBytes); }

WorkingCopy* found(std::optional<WorkingCopy>& copy) { return copy ? &*copy : nullptr; }

std::optional<WorkingCopy> discover_or_throw(const fs::path& cwd) {
    return WorkingCopy::discover(cwd).or_throw();
}

using DirectoryId = std::pair<dev_t, ino_t>;

void walk(const fs::path& dir, const std::string& prefix, std::set<DirectoryId>& walked,
          std::vector<ModuleFile>& files) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) throw io_error(errno).wrap("reading " + display_path(dir));
    if (!walked.insert({st.st_dev, st.st_ino}).second) return;

    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    if (ec) throw Error::plain(io_error_text(ec)).wrap("reading " + display_path(dir));
    std::stable_sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        return a.path().filename().native() < b.path().filename().native();
    });

    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().native();
        // Links are followed; one that leads nowhere is skipped.
        const fs::file_status status = entry.status(ec);
        if (ec) continue;
        if (fs::is_directory(status)) {
            walk(entry.path(), prefix + name + "/", walked, files);
        } else if (fs::is_regular_file(status) && entry.path().extension() == ".toml") {
            Expected<std::string> text = read_text(entry.path());
            if (!text) throw std::move(text).error().wrap("reading " + display_path(entry.path()));
            files.push_back({"test-modules/" + prefix + name, std::move(text).value()});
        }
    }
}

// The name without every trailing ".json".
std::string_view without_json_suffixes(std::string_view name) {
    while (name.ends_with(".json")) name.remove_suffix(5);
    return name;
}

}  // namespace

LoadedTestFile load_test_file(const fs::path& cwd, const fs::path& file) {
    const std::string shown = display_path(file);
    const fs::path joined = cwd / file;
    Expected<std::string> text = read_text(joined);
    if (!text) throw Error::plain(shown + ": " + text.error().full_text());

    std::optional<WorkingCopy> copy = discover_or_throw(cwd);
    std::optional<std::string> spec_path;
    if (WorkingCopy* wc = found(copy)) {
        if (auto relative = wc->relative_path(cwd, file.native()); relative && !relative->empty()) {
            spec_path = std::move(relative).value();
        }
    }
    if (!spec_path) spec_path = "tests/" + joined.filename().string();

    auto validated = spec::validate_spec_file(*spec_path, *text);
    if (!validated) {
        std::string messages;
        for (const Diagnostic& diagnostic : validated.diagnostics()) {
            if (!messages.empty()) messages += "; ";
            messages += diagnostic.message;
        }
        throw Error::plain(shown + ": " + messages);
    }
    if (validated->document.kind != SpecKind::Test) {
        throw Error::plain(shown + " is a " + std::string(spec_kind_name(validated->document.kind)) +
                           ", not a Test");
    }
    return {std::move(*spec_path), std::move(text).value(), std::move(validated->document)};
}

std::vector<ModuleFile> collect_test_modules(const fs::path& cwd, const fs::path& file) {
    std::optional<WorkingCopy> copy = discover_or_throw(cwd);
    std::optional<fs::path> modules;
    auto is_directory = [](const fs::path& path) {
        std::error_code ec;
        return fs::is_directory(path, ec);
    };
    if (WorkingCopy* wc = found(copy)) {
        if (is_directory(wc->root / "test-modules")) modules = wc->root / "test-modules";
    } else {
        fs::path dir = (cwd / file).parent_path();
        for (int level = 0; level < 4 && !modules; ++level) {
            if (is_directory(dir / "test-modules")) modules = dir / "test-modules";
            dir = dir.parent_path();
        }
        if (!modules && is_directory(cwd / "test-modules")) modules = cwd / "test-modules";
    }
    std::vector<ModuleFile> files;
    if (modules) walk_test_modules(*modules, *modules, files);
    return files;
}

void walk_test_modules(const fs::path& root, const fs::path& dir, std::vector<ModuleFile>& files) {
    std::string prefix;
    for (const fs::path& name : dir.lexically_relative(root)) {
        if (name == ".") continue;
        prefix += name.native() + "/";
    }
    std::set<DirectoryId> walked;
    walk(dir, prefix, walked, files);
}

int trial_exit_code(const Json& reply) {
    return json::string_member(reply, "result") == std::optional<std::string_view>("passed") ? kExitSuccess
                                                                                            : kExitConflict;
}

std::optional<std::string> part_file_name(std::string_view name) {
    while (!name.empty()) {
        const std::size_t slash = name.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
        if (last == "..") return std::nullopt;
        if (!last.empty() && last != ".") return std::string(last);
        if (slash == std::string_view::npos) break;
        name = name.substr(0, slash);
    }
    return std::nullopt;
}

std::vector<fs::path> write_trial_results(const fs::path& directory, const Json& reply) {
    if (!reply.is_object()) throw Error::plain("the server's answer to the trial run is not a JSON object");
    auto top = tree::open_directory(directory, true);
    if (!top) throw std::move(top).error().wrap("creating " + display_path(directory));
    tree::TreeWriter writer(std::move(*top), directory);
    std::vector<fs::path> written;

    Json copy = reply;
    if (!copy.contains("evidence")) copy["evidence"] = nullptr;
    if (Json& evidence = copy["evidence"]; evidence.is_array()) {
        for (Json& part : evidence) {
            auto given = json::string_member(part, "part");
            std::optional<std::string> name = part_file_name(given ? *given : std::string_view("evidence"));
            if (!name || !part.is_object()) continue;
            auto data = part.find("data");
            if (data == part.end()) continue;
            const Json removed = std::move(*data);
            part.erase(data);
            if (!removed.is_string()) continue;

            Result<std::string> bytes = spec::decode_base64_strict(removed.get_ref<const std::string&>());
            if (!bytes) throw Error::plain(bytes.error()).wrap("decoding evidence part " + *name);
            writer.write_file(*name, *bytes).or_throw();
            written.push_back(directory / *name);

            auto text = part.find("text");
            if (text == part.end()) continue;
            const Json text_value = std::move(*text);
            part.erase(text);
            if (!text_value.is_string()) continue;
            const std::string text_name = std::string(without_json_suffixes(*name)) + ".txt";
            writer.write_file(text_name, text_value.get_ref<const std::string&>()).or_throw();
            written.push_back(directory / text_name);
        }
    }
    writer.write_file("result.json", json::to_pretty(copy) + "\n").or_throw();
    written.insert(written.begin(), directory / "result.json");
    return written;
}

std::optional<std::pair<std::string, std::string>> load_working_copy_environments(const fs::path& cwd,
                                                                                   std::string_view name) {
    std::optional<WorkingCopy> copy = discover_or_throw(cwd);
    if (!copy) return std::nullopt;
    SpecFileMap files = read_spec_tree(copy->root / "environments").or_throw();
    for (auto& [relative, text] : files) {
        std::string spec_path = "environments/" + relative;
        auto validated = spec::validate_spec_file(spec_path, text);
        if (!validated || validated->document.kind != SpecKind::Environment) continue;
        if (validated->document.metadata.name != name) continue;
        return std::make_pair(std::move(spec_path), std::move(text));
    }
    return std::nullopt;
}

}  // namespace wm::commands
