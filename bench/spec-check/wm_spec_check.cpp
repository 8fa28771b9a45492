// wm-spec-check [--json] [--canonical] --root DIR [SPEC_PATH...]
// wm-spec-check [--json] [--canonical] --as SPEC_PATH FILE
//
// Validates spec files as the working copy and the importers do. With --root
// and no SPEC_PATH: every *.toml below DIR (names beginning with "." and
// symbolic links skipped), in byte order of their spec paths. A refused file
// prints one line per finding; --canonical prints the canonical text of the
// one file given when it is accepted; --json prints
// [{path, ok, diagnostics, canonical}]. Exit 0 when every file is accepted,
// 3 when any is refused, 1 on a usage or read error.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/spec/validate.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: wm-spec-check [--json] [--canonical] --root DIR [SPEC_PATH...]\n"
    "       wm-spec-check [--json] [--canonical] --as SPEC_PATH FILE\n";

struct Input {
    std::string spec_path;
    fs::path file;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "wm-spec-check: %s\n", message.c_str());
    return 1;
}

std::optional<std::string> read_file(const fs::path& path, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "reading " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) {
        error = "reading " + path.string() + ": read error";
        return std::nullopt;
    }
    return text;
}

// Every *.toml below `root`, names beginning with "." and symbolic links
// skipped, by spec path in byte order.
bool walk(const fs::path& root, std::vector<Input>& inputs, std::string& error) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::string name = entry.path().filename().string();
        bool hidden = name.starts_with(".");
        if (entry.is_symlink(ec) || hidden) {
            if (entry.is_directory(ec) || hidden) it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file(ec) || !name.ends_with(".toml")) continue;
        inputs.push_back({entry.path().lexically_relative(root).generic_string(), entry.path()});
    }
    if (ec) {
        error = "walking " + root.string() + ": " + ec.message();
        return false;
    }
    std::sort(inputs.begin(), inputs.end(), [](const Input& a, const Input& b) { return a.spec_path < b.spec_path; });
    return true;
}

// Control characters of a finding line made visible, so that no file name or
// text can drive the terminal.
std::string visible(const std::string& line) {
    std::string out;
    for (unsigned char c : line) {
        if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool json_output = false;
    bool canonical_output = false;
    std::optional<fs::path> root;
    std::optional<std::string> as_path;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--json") {
            json_output = true;
        } else if (arg == "--canonical") {
            canonical_output = true;
        } else if ((arg == "--root" || arg == "--as") && i + 1 < argc) {
            if (arg == "--root") {
                root = argv[++i];
            } else {
                as_path = argv[++i];
            }
        } else if (arg.starts_with("--") && arg != "--") {
            std::fputs(kUsage, stderr);
            return 1;
        } else {
            rest.push_back(arg);
        }
    }
    if (root.has_value() == as_path.has_value() || (as_path && rest.size() != 1)) {
        std::fputs(kUsage, stderr);
        return 1;
    }

    std::vector<Input> inputs;
    std::string error;
    if (as_path) {
        inputs.push_back({*as_path, rest[0]});
    } else if (rest.empty()) {
        if (!fs::is_directory(*root)) return fail(root->string() + " is not a directory");
        if (!walk(*root, inputs, error)) return fail(error);
    } else {
        for (const std::string& spec_path : rest) inputs.push_back({spec_path, *root / spec_path});
    }
    if (canonical_output && inputs.size() != 1) return fail("--canonical needs exactly one file");

    bool all_accepted = true;
    wm::Json report = wm::Json::array();
    std::string out;
    for (const Input& input : inputs) {
        // A path the rule refuses is never opened: it may point anywhere.
        std::string text;
        if (wm::spec::is_valid_spec_path(input.spec_path)) {
            auto read = read_file(input.file, error);
            if (!read) return fail(error);
            text = std::move(*read);
        }
        auto file = wm::spec::validate_spec_file(input.spec_path, text);
        all_accepted = all_accepted && file.ok();
        if (json_output) {
            wm::Json diagnostics = wm::Json::array();
            if (!file) {
                for (const wm::Diagnostic& d : file.diagnostics()) diagnostics.push_back(d.to_json_value());
            }
            report.push_back(wm::Json{{"path", input.spec_path},
                                      {"ok", file.ok()},
                                      {"diagnostics", std::move(diagnostics)},
                                      {"canonical", file ? wm::Json(file->canonical) : wm::Json()}});
        } else if (!file) {
            for (const wm::Diagnostic& d : file.diagnostics()) out += visible(wm::format_diagnostic(d)) + "\n";
        } else if (canonical_output) {
            out += file->canonical;
        }
    }
    if (json_output) out = wm::json::to_pretty(report) + "\n";
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return fail("writing the output failed");
    return all_accepted ? 0 : 3;
}
