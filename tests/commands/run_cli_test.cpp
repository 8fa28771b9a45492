#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "temp_dir.hpp"
#include "wm/commands/top_level.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"

extern char** environ;

namespace wm::commands {
namespace {

// A writer over a text the test keeps, so output can be read after the
// streams were moved away and dropped.
class SharedWriter final : public output::Writer {
public:
    SharedWriter(std::string& text, bool fail) : text_(text), fail_(fail) {}
    void write_all(std::string_view bytes) override {
        if (fail_) throw Error("Broken pipe (os error 32)");
        text_.append(bytes);
    }

private:
    std::string& text_;
    bool fail_;
};

struct Outcome {
    int code = -1;
    std::string out, err;
};

// For its lifetime the process has no WENDLECTL_* variables (the parser reads
// some of them) and HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME in a fresh
// temporary folder, so the developer's own configuration plays no part; the
// previous values come back afterwards.
class IsolatedEnvironment {
public:
    IsolatedEnvironment() {
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            std::size_t eq = entry.find('=');
            std::string name = entry.substr(0, eq);
            if (name.rfind("WENDLECTL_", 0) == 0) saved_.emplace_back(name, entry.substr(eq + 1));
        }
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        for (const auto& [name, value] : saved_) ::unsetenv(name.c_str());
        ::setenv("HOME", home_.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
    }
    ~IsolatedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }
    IsolatedEnvironment(const IsolatedEnvironment&) = delete;
    IsolatedEnvironment& operator=(const IsolatedEnvironment&) = delete;

private:
    api::testing::TempDir home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

Outcome run(std::vector<std::string> args, bool closed_stdout = false) {
    IsolatedEnvironment isolated;
    Outcome r;
    ProcessIo io;
    io.cwd = ".";
    io.stdin_reader = std::make_unique<output::StringReader>("");
    io.stdout_writer = std::make_unique<SharedWriter>(r.out, closed_stdout);
    io.stderr_writer = std::make_unique<SharedWriter>(r.err, false);
    api::EnvSettings env = api::EnvSettings::load();
    r.code = run_cli_with(args, std::move(io), env);
    return r;
}

TEST(RunCli, StreamsAndExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int code;
        bool out, err;
    };
    const Case cases[] = {
        {{"--version"}, 0, true, false},   {{"-V"}, 0, true, false},         {{"--help"}, 0, true, false},
        {{"help", "host"}, 0, true, false}, {{}, 2, false, true},           {{"host"}, 2, false, true},
        {{"nope"}, 2, false, true},         {{"-o", "xml", "status"}, 2, false, true},
        {{"status"}, 1, false, true},       {{"commands"}, 0, true, false}, {{"context", "use", "x"}, 1, false, true},
        {{"login", "https://x"}, 2, false, true},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args);
        std::string name = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(r.code, c.code) << name;
        EXPECT_EQ(!r.out.empty(), c.out) << name;
        EXPECT_EQ(!r.err.empty(), c.err) << name;
    }
    EXPECT_EQ(run({"--version"}).out, "wendlectl 1.1.0 (7c1e05d9b3fa)\n");
    const std::string no_server = "error: no server: run `wendlectl login SERVER`, or set WENDLECTL_SERVER\n";
    EXPECT_EQ(run({"suite", "run", "smoke"}).err, no_server);
    EXPECT_EQ(run({"-o", "json", "suite", "run", "smoke"}).err, no_server);
    EXPECT_EQ(run({"context", "use", "x"}).err, "error: no context x\n");
}

TEST(RunCli, CommandsTableAndJson) {
    Outcome table = run({"commands"});
    EXPECT_EQ(table.out.rfind("COMMAND                     EFFECT        PURPOSE\n"
                              "login                       remote-read   Store a context (server and API token) and make it current\n"
                              "context list                local-read    List contexts\n",
                              0),
              0u);
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 184);
    EXPECT_EQ(table.out.find(" \n"), std::string::npos);
    // The global --output does not choose the form.
    EXPECT_EQ(run({"--output", "json", "commands"}).out, table.out);
    Outcome assistant = run({"commands", "--assistant"});
    EXPECT_EQ(std::count(assistant.out.begin(), assistant.out.end(), '\n'), 109);
    EXPECT_EQ(assistant.out.find("\nlogin "), std::string::npos);

    Outcome doc = run({"commands", "--json", "--assistant"});
    EXPECT_EQ(doc.code, 0);
    EXPECT_TRUE(doc.err.empty());
    ASSERT_FALSE(doc.out.empty());
    EXPECT_EQ(doc.out.back(), '\n');
    Json parsed = json::parse(doc.out).value();
    EXPECT_EQ(parsed["program"], "wm");
    EXPECT_EQ(parsed["commands"].size(), 108u);
    EXPECT_EQ(json::to_pretty(parsed) + "\n", doc.out);
}

TEST(RunCli, ClosedStandardOutput) {
    // Help still ends with 0; a command whose output cannot be written fails with 1.
    EXPECT_EQ(run({"--help"}, true).code, 0);
    Outcome r = run({"commands"}, true);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: Broken pipe (os error 32)\n");
}

}  // namespace
}  // namespace wm::commands
