#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_dir.hpp"
#include "wm/api/config.hpp"
#include "wm/api/private_file.hpp"
#include "wm/core/error.hpp"

namespace wm::api {
namespace {

using testing::TempDir;

std::string load_error(const std::filesystem::path& path) {
    try {
        Config::load(path);
    } catch (const Error& e) {
        return e.full_text();
    }
    return "<no error>";
}

unsigned mode_of(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

TEST(Config, MissingAndEmptyFilesAreEmpty) {
    TempDir dir;
    EXPECT_EQ(Config::load(dir / "none/config.toml"), Config{});
    EXPECT_FALSE(std::filesystem::exists(dir / "none"));
    EXPECT_EQ(Config::load(dir.write("empty.toml", "")), Config{});
}

TEST(Config, ReadsContextsAndIgnoresUnknownKeys) {
    TempDir dir;
    auto path = dir.write("c.toml", R"(
current = "b"
editor = "vi"

[contexts.b]
server = "https://b.example"
token = "wmt_b"
colour = 3

[contexts."a.x"]
server = "https://a.example"
token = "wmt_a"
ca_cert = "/etc/ca.pem"
)");
    Config c = Config::load(path);
    EXPECT_EQ(c.current, "b");
    ASSERT_EQ(c.contexts.size(), 2u);
    EXPECT_EQ(c.contexts.at("a.x").ca_cert, std::filesystem::path("/etc/ca.pem"));
    EXPECT_EQ(c.contexts.begin()->first, "a.x");
    EXPECT_FALSE(c.contexts.at("b").ca_cert);
}

TEST(Config, UnreadableFilesNameThePath) {
    TempDir dir;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no-token.toml", "[contexts.a]\nserver = \"s\"\n"},
        {"bad-type.toml", "current = 5\n"},
        {"bad-server.toml", "[contexts.a]\nserver = 1\ntoken = \"t\"\n"},
        {"not-toml.toml", "this is = = not toml"},
        {"twice.toml", "current = \"a\"\ncurrent = \"b\"\n"},
        {"binary.toml", "current = \"\xff\"\n"},
    };
    for (const auto& [name, content] : cases) {
        auto path = dir.write(name, content);
        auto text = load_error(path);
        EXPECT_TRUE(text.starts_with("reading " + path.string() + ": ")) << name << ": " << text;
    }
    EXPECT_NE(load_error(dir.write("m.toml", "[contexts.a]\nserver = \"s\"\n")).find("missing field `token`"),
              std::string::npos);
    std::filesystem::create_directories(dir / "dir.toml");
    EXPECT_TRUE(load_error(dir / "dir.toml").starts_with("reading " + (dir / "dir.toml").string() + ": "));
}

TEST(Config, SaveWritesTheLayoutPrivatelyAndRoundTrips) {
    TempDir dir;
    auto path = dir / "deep/er/config.toml";
    Config c;
    c.set_context("prod", Ctx{"https://p.example", "wmt_p\"\\\n", std::filesystem::path("/ca.pem")});
    c.set_context("a b", Ctx{"https://a.example", "wmt_a", std::nullopt});
    c.save(path);
    EXPECT_EQ(TempDir::read(path),
              "current = \"a b\"\n"
              "\n"
              "[contexts.\"a b\"]\n"
              "server = \"https://a.example\"\n"
              "token = \"wmt_a\"\n"
              "\n"
              "[contexts.prod]\n"
              "server = \"https://p.example\"\n"
              "token = \"wmt_p\\\"\\\\\\n\"\n"
              "ca_cert = \"/ca.pem\"\n");
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_FALSE(std::filesystem::exists(dir / "deep/er/config.toml.tmp"));
    EXPECT_EQ(Config::load(path), c);
    EXPECT_EQ(Config{}.to_toml(), "");
}

TEST(Config, SetContextReplacesWhole) {
    Config c;
    c.set_context("a", Ctx{"s1", "t1", std::filesystem::path("/ca")});
    c.set_context("b", Ctx{"s2", "t2", std::nullopt});
    c.set_context("a", Ctx{"s3", "t3", std::nullopt});
    EXPECT_EQ(c.current, "a");
    EXPECT_EQ(c.contexts.at("a"), (Ctx{"s3", "t3", std::nullopt}));
    EXPECT_EQ(c.contexts.size(), 2u);
}

TEST(Config, InvalidUtf8CannotBeSavedAndOldFileStays) {
    TempDir dir;
    auto path = dir.write("config.toml", "current = \"x\"\n");
    Config c;
    c.set_context("a", Ctx{"s", "t", std::filesystem::path("/ca\xff")});
    EXPECT_THROW(c.save(path), Error);
    EXPECT_EQ(TempDir::read(path), "current = \"x\"\n");
}

TEST(Config, DeepNestingEndsWithAClearError) {
    // About 100 KB each: the TOML library would recurse once per level.
    std::string dotted = "x";
    while (dotted.size() < 100'000) dotted += ".x";
    std::string inline_tables;
    while (inline_tables.size() < 100'000) inline_tables += "{a=";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"dotted.toml", dotted + " = 1\n"},
        {"header.toml", "[" + dotted + "]\nk = 1\n"},
        {"arrays.toml", "current = " + std::string(100'000, '[') + "\n"},
        {"inline.toml", "current = " + inline_tables + "\n"},
        {"context.toml", "[contexts.a]\nserver = \"s\"\ntoken = \"t\"\nextra." + dotted + " = 1\n"},
    };
    TempDir dir;
    for (const auto& [name, content] : cases) {
        auto path = dir.write(name, content);
        EXPECT_EQ(load_error(path), "reading " + path.string() + ": nesting deeper than 32") << name;
    }
}

TEST(Config, DateTimesAreNotStrings) {
    TempDir dir;
    // Under a key the format does not know, a date-time is ignored like any value.
    auto fine = dir.write("fine.toml", "since = 1979-05-27T07:32:00Z\n[contexts.a]\nserver = \"s\"\ntoken = \"t\"\n");
    EXPECT_EQ(Config::load(fine).contexts.size(), 1u);
    auto wrong = dir.write("wrong.toml", "current = 1979-05-27\n");
    EXPECT_EQ(load_error(wrong), "reading " + wrong.string() + ": invalid type for `current`: expected a string");
    auto syntax = dir.write("syntax.toml", "current = \"a\"\n\nbad = = 1\n");
    EXPECT_TRUE(load_error(syntax).ends_with(" at line 3 column 7")) << load_error(syntax);
}

TEST(Config, SaveThroughASymbolicLinkReplacesItsTarget) {
    TempDir dir;
    // config.toml -> link2 -> ../dotfiles/wendlectl.toml, as dotfile managers set it up.
    auto target = dir.write("dotfiles/wendlectl.toml", "current = \"old\"\n");
    ::chmod(target.c_str(), 0644);
    std::filesystem::create_directories(dir / "conf");
    std::filesystem::create_symlink("../dotfiles/wendlectl.toml", dir / "conf/link2");
    std::filesystem::create_symlink("link2", dir / "conf/config.toml");
    Config c;
    c.set_context("a", Ctx{"https://a", "wmt_a", std::nullopt});
    c.save(dir / "conf/config.toml");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "conf/config.toml"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "conf/link2"));
    EXPECT_EQ(Config::load(target), c);
    EXPECT_EQ(mode_of(target), 0600u);
    EXPECT_FALSE(std::filesystem::exists(dir / "dotfiles/wendlectl.toml.tmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / "conf/config.toml.tmp"));

    // A link whose target does not exist yet gets the file made there.
    std::filesystem::create_symlink(dir / "later/made.toml", dir / "conf/dangling.toml");
    c.save(dir / "conf/dangling.toml");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "conf/dangling.toml"));
    EXPECT_EQ(Config::load(dir / "later/made.toml"), c);
}

TEST(Config, UpdatesTakeTurnsAndGiveUpAfterTheWait) {
    TempDir dir;
    auto path = dir / "conf/config.toml";
    Config saved = Config::update(path, [](Config& c) { c.set_context("a", Ctx{"s", "t", std::nullopt}); });
    EXPECT_EQ(Config::load(path), saved);
    EXPECT_EQ(mode_of(dir / "conf/config.toml.lock"), 0600u);

    // Another run holds the lock: the update waits, then fails and writes nothing.
    int held = ::open((dir / "conf/config.toml.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    try {
        Config::update(path, [](Config& c) { c.current = "b"; }, std::chrono::milliseconds(200));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "another wendlectl has been changing " + path.string() +
                                     " for 200 ms; try again when it is done");
    }
    EXPECT_EQ(Config::load(path), saved);
    ::close(held);
    EXPECT_EQ(Config::update(path, [](Config& c) { c.current = "b"; }).current, "b");
}

TEST(Config, SaveErrorsNameTheFile) {
    TempDir dir;
    dir.write("file", "x");
    Config c;
    c.set_context("a", Ctx{"s", "t", std::nullopt});
    try {
        c.save(dir / "file/config.toml");
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "writing " + (dir / "file/config.toml").string() + ": Not a directory");
    }
}

TEST(DefaultContextName, HostOrWholeText) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"https://WM.Example.COM:8443/base", "wm.example.com"},
        {"http://127.0.0.1:9000", "127.0.0.1"},
        {"https://[::1]:8443", "[::1]"},
        {"https://user:pw@host.example/", "host.example"},
        {"https://B\xC3\xBC" "cher.Example:8443/", "xn--bcher-kva.example"},
        {"HTTP://[0:0::1]:8443", "[::1]"},
        {"file:///srv/wm", "file:///srv/wm"},  // an empty host names nothing
        {"not a url", "not a url"},
        {"localhost:8080", "localhost:8080"},
    };
    for (const auto& [server, name] : cases) EXPECT_EQ(default_context_name(server), name) << server;
}

TEST(ResolveContext, OverridesAndNames) {
    Config c;
    c.set_context("b", Ctx{"https://b", "tb", std::filesystem::path("/ca-b")});
    c.set_context("a", Ctx{"https://a", "ta", std::nullopt});
    ContextOverrides none;

    auto r = resolve_context(c, std::nullopt, none);
    EXPECT_EQ(r.server, "https://a");
    EXPECT_EQ(r.token, "ta");
    EXPECT_EQ(resolve_context(c, "b", none).server, "https://b");
    EXPECT_EQ(resolve_ca_cert(c, "b", none), std::filesystem::path("/ca-b"));
    EXPECT_FALSE(resolve_ca_cert(c, std::nullopt, none));

    ContextOverrides env{"https://env", "tenv", std::filesystem::path("/ca-env")};
    r = resolve_context(c, "b", env);
    EXPECT_EQ(r.server, "https://env");
    EXPECT_EQ(r.token, "tenv");
    EXPECT_EQ(resolve_ca_cert(c, "b", env), std::filesystem::path("/ca-env"));

    try {
        resolve_context(c, "zz", env);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "no context zz");
    }
    EXPECT_FALSE(resolve_ca_cert(c, "zz", none));

    Config dangling;
    dangling.current = "gone";
    r = resolve_context(dangling, std::nullopt, ContextOverrides{std::nullopt, "t", std::nullopt});
    EXPECT_FALSE(r.server);
    EXPECT_EQ(r.token, "t");
}

TEST(PrivateFile, ReplacesReadableFileAndStaleTemp) {
    TempDir dir;
    auto path = dir.write("secret", "old");
    ::chmod(path.c_str(), 0644);
    dir.write("secret.tmp", "stale");
    write_private_file(path, "new", 0600);
    EXPECT_EQ(TempDir::read(path), "new");
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_FALSE(std::filesystem::exists(dir / "secret.tmp"));
}

TEST(PrivateFile, DoesNotFollowALinkAtTheTemporaryPath) {
    TempDir dir;
    auto victim = dir.write("victim", "keep");
    std::filesystem::create_symlink(victim, dir / "f.tmp");
    write_private_file(dir / "f", "data", 0600);
    EXPECT_EQ(TempDir::read(victim), "keep");
    EXPECT_EQ(TempDir::read(dir / "f"), "data");
}

TEST(PrivateFile, FailureLeavesOldFile) {
    TempDir dir;
    auto blocker = dir.write("file", "x");
    try {
        write_private_file(blocker / "sub/config.toml", "data", 0600);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.cause(), nullptr);
    }
    EXPECT_EQ(TempDir::read(blocker), "x");
}

TEST(PrivateFile, ParentsThatMustExistAreNotMade) {
    TempDir dir;
    EXPECT_THROW(write_private_file(dir / "missing/f", "data", 0600, ParentDirs::MustExist), Error);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    write_private_file(dir / "f", "data", 0600, ParentDirs::MustExist);
    EXPECT_EQ(TempDir::read(dir / "f"), "data");
}

}  // namespace
}  // namespace wm::api
