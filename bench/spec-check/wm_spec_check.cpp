// wm-spec-check [--json] [--canonical] [--jobs N] --root DIR [SPEC_PATH...]
// wm-spec-check [--json] [--canonical] --as SPEC_PATH FILE
//
// Validates spec files as the working copy and the importers do. With --root
// and no SPEC_PATH: every *.toml below DIR (names beginning with "." and
// symbolic links skipped), in byte order of their spec paths. A refused file
// prints one line per finding; --canonical prints the canonical text of the
// one file given when it is accepted; --json prints
// [{path, ok, diagnostics, canonical}]. Files are checked on N threads (by
// default one per processor); the output keeps their order. Exit 0 when every
// file is accepted, 3 when any is refused, 1 on a usage or read error.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "wm/core/json.hpp"
#include "wm/output/visible_text.hpp"
#include "wm/spec/validate.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: wm-spec-check [--json] [--canonical] [--jobs N] --root DIR [SPEC_PATH...]\n"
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
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "reading " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) text.reserve(static_cast<std::size_t>(info.st_size) + 1);
    char buffer[65536];
    for (;;) {
        // Straight into the text while it has room, else through the buffer.
        std::size_t room = text.capacity() - text.size();
        ssize_t n;
        if (room > 0) {
            std::size_t at = text.size();
            text.resize(text.capacity());
            n = ::read(fd, text.data() + at, room);
            text.resize(at + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        } else {
            n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
        }
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "reading " + path.string() + ": " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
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

// What one file gave: its findings (empty when accepted) and, when asked
// for, its canonical text; or the error that kept it from being read.
struct Outcome {
    bool ok = false;
    std::vector<wm::Diagnostic> diagnostics;
    std::string canonical;
    std::string read_error;
};

Outcome check(const Input& input, bool keep_canonical) {
    Outcome outcome;
    // A path the rule refuses is never opened: it may point anywhere.
    std::string text;
    if (wm::spec::is_valid_spec_path(input.spec_path)) {
        auto read = read_file(input.file, outcome.read_error);
        if (!read) return outcome;
        text = std::move(*read);
    }
    auto file = wm::spec::validate_spec_file(input.spec_path, text);
    outcome.ok = file.ok();
    if (!file) {
        outcome.diagnostics = std::move(file).diagnostics();
    } else if (keep_canonical) {
        outcome.canonical = std::move(file->canonical);
    }
    return outcome;
}

// Checks every input on `jobs` threads; the outcomes keep the inputs' order.
std::vector<Outcome> check_all(const std::vector<Input>& inputs, bool keep_canonical, unsigned jobs) {
    std::vector<Outcome> outcomes(inputs.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < inputs.size();) outcomes[i] = check(inputs[i], keep_canonical);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < std::min<std::size_t>(jobs, inputs.size()); ++t) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
    return outcomes;
}

}  // namespace

int main(int argc, char** argv) {
    bool json_output = false;
    bool canonical_output = false;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::optional<fs::path> root;
    std::optional<std::string> as_path;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--json") {
            json_output = true;
        } else if (arg == "--canonical") {
            canonical_output = true;
        } else if (arg == "--jobs" && i + 1 < argc) {
            std::string value = argv[++i];
            if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoul(value) == 0) {
                std::fputs(kUsage, stderr);
                return 1;
            }
            jobs = static_cast<unsigned>(std::stoul(value));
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

    std::vector<Outcome> outcomes = check_all(inputs, json_output || canonical_output, jobs);
    bool all_accepted = true;
    wm::Json report = wm::Json::array();
    std::string out;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Outcome& outcome = outcomes[i];
        if (!outcome.read_error.empty()) return fail(outcome.read_error);
        all_accepted = all_accepted && outcome.ok;
        if (json_output) {
            wm::Json diagnostics = wm::Json::array();
            for (const wm::Diagnostic& d : outcome.diagnostics) diagnostics.push_back(d.to_json_value());
            report.push_back(wm::Json{{"path", inputs[i].spec_path},
                                      {"ok", outcome.ok},
                                      {"diagnostics", std::move(diagnostics)},
                                      {"canonical", outcome.ok ? wm::Json(outcome.canonical) : wm::Json()}});
        } else if (!outcome.ok) {
            for (const wm::Diagnostic& d : outcome.diagnostics) {
                out += wm::output::visible_text(wm::format_diagnostic(d));
                out += '\n';
            }
        } else if (canonical_output) {
            out += outcome.canonical;
        }
    }
    if (json_output) out = wm::json::to_pretty(report) + "\n";
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return fail("writing the output failed");
    return all_accepted ? 0 : 3;
}
