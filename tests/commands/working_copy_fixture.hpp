#pragma once
// Working copies for command-line tests: spec files in canonical form, their
// revision archives, a test directory to pull into, and the whole program
// against a loopback server.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "command_harness.hpp"
#include "kept_writer.hpp"
#include "raw_http_server.hpp"
#include "tar_fixture.hpp"
#include "temp_dir.hpp"
#include "tree_listing.hpp"
#include "wm/commands/top_level.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands::testing {

namespace fs = std::filesystem;
using api::testing::TempDir;

inline std::string layer(std::string_view name, int precedence = 0) {
    return "apiVersion = \"v1\"\nkind = \"Layer\"\n\n[metadata]\nname = \"" + std::string(name) +
           "\"\nowner = \"team-web\"\n\n[spec]\nprecedence = " + std::to_string(precedence) +
           "\nagentKind = \"telegraf\"\nselector = {}\n";
}

// A revision as the server keeps it: every file in canonical form.
inline SpecFileMap revision(const std::vector<std::string>& paths) {
    SpecFileMap tree;
    for (const std::string& path : paths) {
        std::string name = fs::path(path).stem().string();
        tree[path] = spec::canonicalize_spec_file(path, layer(name)).value();
    }
    return tree;
}

inline const SpecFileMap kR42 = revision({"layers/cache.toml", "layers/db.toml", "layers/web.toml"});

inline std::string archive(const SpecFileMap& tree) {
    return wm::testing::gzip(wm::testing::tar_of(std::map<std::string, std::string>(tree.begin(), tree.end())));
}

inline std::vector<std::string> paths_of(const std::vector<api::ApiRequest>& requests) {
    std::vector<std::string> out;
    for (const auto& r : requests) out.push_back(r.path);
    return out;
}

using api::testing::tree_listing;

struct WorkingCopyCommands : ::testing::Test {
    TempDir dir;
    const fs::path wc = dir / "wc";

    // Runs one command line from `cwd` with the server's replies scripted.
    Outcome run(const std::vector<std::string>& args, const fs::path& cwd,
                         const std::vector<std::pair<int, std::string>>& replies = {},
                         std::vector<std::string>* requested = nullptr) {
        CommandHarness h;
        h.cwd = cwd;
        for (const auto& [status, body] : replies) h.api->reply(static_cast<std::uint16_t>(status), body);
        Outcome r = h.run(args);
        if (requested != nullptr) *requested = paths_of(h.requests());
        return r;
    }
    // `spec pull wc --revision N` of `tree` from the test directory.
    void pull(std::int64_t n, const SpecFileMap& tree) {
        Outcome r =
            run({"spec", "pull", "wc", "--revision", std::to_string(n)}, dir.path(), {{200, archive(tree)}});
        ASSERT_EQ(r.code, 0) << r.err;
    }
    void set_base_json(const std::string& text) const { dir.write("wc/.wendlemarch/base.json", text); }
};

// The whole program against a loopback server answering with `respond`.
struct LoopbackCli {
    api::testing::RawHttpServer server;
    FakeInterrupt interrupt;
    api::EnvSettings env = api::EnvSettings::load([](const char*) { return std::optional<std::string>(); });

    LoopbackCli(const std::filesystem::path& config_dir, api::testing::RawHttpServer::Responder respond)
        : server(std::move(respond)) {
        env.config_path = config_dir / "config.toml";
        env.server = server.url();
        env.token = "wmt_test";
    }

    Outcome run(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
        Outcome r;
        ProcessIo io;
        io.cwd = cwd;
        io.stdin_reader = std::make_unique<output::StringReader>("");
        io.stdout_writer = std::make_unique<KeptWriter>(r.out);
        io.stderr_writer = std::make_unique<KeptWriter>(r.err);
        io.interrupt = &interrupt;
        r.code = run_cli_with(args, std::move(io), env);
        return r;
    }
};

}  // namespace wm::commands::testing
