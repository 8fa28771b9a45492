#include "wm/plugins/host.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <atomic>
#include <set>
#include <thread>

#include "module_cache.hpp"
#include "test_support.hpp"

namespace wm::plugins {
namespace {

using testing::failure;

namespace fs = std::filesystem;
using testing::TempDir;
using testing::test_module;

std::unique_ptr<PluginHost> make_host(PluginHostConfig config = {}) {
    auto host = PluginHost::create(std::move(config));
    if (!host) ADD_FAILURE() << failure(host).text();
    return std::move(host).value();
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names of the threads of this process.
std::multiset<std::string> thread_names() {
    std::multiset<std::string> names;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::string name = read_file(task.path() / "comm");
        if (!name.empty() && name.back() == '\n') name.pop_back();
        names.insert(name);
    }
    return names;
}

TEST(PluginHost, TickerThreadLivesAsLongAsTheHost) {
    const auto before = thread_names().count("wm-wasm-epoch");
    {
        auto host = make_host();
        EXPECT_EQ(thread_names().count("wm-wasm-epoch"), before + 1);
    }
    EXPECT_EQ(thread_names().count("wm-wasm-epoch"), before);
}

TEST(PluginHost, LoadsEachModuleOnceAndEvictsTheOldest) {
    PluginHostConfig config;
    config.max_loaded_modules = 2;
    auto host = make_host(config);
    const auto echo = test_module("echo");
    auto first = host->load_module(echo);
    ASSERT_TRUE(first.ok()) << failure(first).text();
    EXPECT_EQ(*first, ModuleId::of(echo));
    ASSERT_TRUE(host->load_module(echo).ok());
    EXPECT_EQ(host->load_counts().compiled, 1u);

    ASSERT_TRUE(host->load_module(test_module("loop")).ok());
    ASSERT_TRUE(host->load_module(test_module("trap")).ok());
    EXPECT_FALSE(host->is_loaded(*first));
    EXPECT_TRUE(host->is_loaded(ModuleId::of(test_module("loop"))));
    EXPECT_TRUE(host->is_loaded(ModuleId::of(test_module("trap"))));

    auto run = host->run_output(ModuleRef::id(*first), "", {});
    ASSERT_FALSE(run.ok());
    EXPECT_EQ(failure(run).kind(), PluginError::Kind::NotLoaded);
    EXPECT_EQ(failure(run).text(), "module " + first->text() + " is not loaded");

    PluginHostConfig zero;
    zero.max_loaded_modules = 0;
    auto single = make_host(zero);
    ASSERT_TRUE(single->load_module(echo).ok());
    ASSERT_TRUE(single->load_module(test_module("loop")).ok());
    EXPECT_FALSE(single->is_loaded(*first));
    EXPECT_TRUE(single->is_loaded(ModuleId::of(test_module("loop"))));
}

TEST(PluginHost, ThreadsShareOneHost) {
    auto host = make_host();
    const auto echo = test_module("echo");
    const auto loop = test_module("loop");
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                const std::string request = std::to_string(t) + ":" + std::to_string(i);
                auto out = host->run_output(ModuleRef::bytes(echo), request, {});
                if (out.ok() && *out == request) ++good;
                if (!host->load_module(loop).ok()) --good;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(good.load(), 20);
    EXPECT_EQ(host->load_counts().compiled, 2u);
}

TEST(PluginHost, CompileAndLinkFailures) {
    auto host = make_host();
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'w', 'a', 's', 'm'};
    auto bad = host->load_module(garbage);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(failure(bad).kind(), PluginError::Kind::Compile);
    EXPECT_EQ(failure(bad).text().rfind("compiling the module: ", 0), 0u) << failure(bad).text();

    auto foreign = host->load_module(test_module("bad_import"));
    ASSERT_FALSE(foreign.ok());
    EXPECT_EQ(failure(foreign).kind(), PluginError::Kind::Instantiate);
    EXPECT_NE(failure(foreign).text().find("host_secret"), std::string::npos) << failure(foreign).text();
    EXPECT_FALSE(host->is_loaded(ModuleId::of(test_module("bad_import"))));
}

TEST(PluginHost, CacheIsFilledReusedAndRebuilt) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "cache" / "wasm" / "compiled";
    PluginHostConfig config;
    config.cache_dir = dir;
    const auto echo = test_module("echo");
    const ModuleId id = ModuleId::of(echo);

    std::string cache_name;
    {
        auto host = make_host(config);
        struct stat st {};
        ASSERT_EQ(::stat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(::stat((tmp.path() / "cache").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        ASSERT_TRUE(host->load_module(echo).ok());
        cache_name = host->cache_file_name(id);
        EXPECT_EQ(cache_name.size(), 64u + 1 + 16 + 6);
        EXPECT_EQ(cache_name.rfind(id.text() + "-", 0), 0u);
        EXPECT_EQ(names_in(dir), std::set<std::string>{cache_name});
        ASSERT_EQ(::stat((dir / cache_name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(host->load_counts().compiled, 1u);
    }
    {
        auto host = make_host(config);
        ASSERT_TRUE(host->load_module(echo).ok());
        EXPECT_EQ(host->load_counts().compiled, 0u);
        EXPECT_EQ(host->load_counts().from_cache, 1u);
        auto out = host->run_output(ModuleRef::id(id), "ping", {});
        ASSERT_TRUE(out.ok()) << failure(out).text();
        EXPECT_EQ(*out, "ping");
    }

    const std::string good = read_file(dir / cache_name);
    // Garbage, a file cut short, a flipped payload byte, the file of another
    // module under this module's name and another module inside a file that
    // names this one are all rebuilt in silence.
    PluginHostConfig other_config = config;
    const auto other = test_module("loop");
    std::string other_file;
    {
        auto host = make_host(other_config);
        ASSERT_TRUE(host->load_module(other).ok());
        other_file = read_file(dir / host->cache_file_name(ModuleId::of(other)));
    }
    // The other module's compiled form in a file whose header names this
    // module and whose checksum is right.
    std::string other_inside;
    {
        auto payload = detail::read_cache_file(dir / make_host(config)->cache_file_name(ModuleId::of(other)),
                                               ModuleId::of(other));
        ASSERT_TRUE(payload);
        ASSERT_FALSE(detail::write_cache_file(tmp.path(), tmp.path() / "crafted", id, *payload));
        other_inside = read_file(tmp.path() / "crafted");
        ASSERT_TRUE(detail::read_cache_file(tmp.path() / "crafted", id));
    }
    std::string flipped = good;
    flipped.back() = static_cast<char>(flipped.back() ^ 1);
    const std::pair<const char*, std::string> spoiled[] = {
        {"garbage", "this is not a module"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"flipped byte", flipped},
        {"another module", other_file},
        {"another module inside", other_inside},
    };
    for (const auto& [what, content] : spoiled) {
        SCOPED_TRACE(what);
        std::ofstream(dir / cache_name, std::ios::binary | std::ios::trunc) << content;
        auto host = make_host(config);
        auto loaded = host->load_module(echo);
        ASSERT_TRUE(loaded.ok()) << failure(loaded).text();
        EXPECT_EQ(host->load_counts().compiled, 1u);
        EXPECT_EQ(read_file(dir / cache_name), good);
        auto out = host->run_output(ModuleRef::id(id), "pong", {});
        ASSERT_TRUE(out.ok()) << failure(out).text();
        EXPECT_EQ(*out, "pong");
    }

    // A symbolic link under the cache name is neither followed nor kept.
    const fs::path outside = tmp.path() / "outside";
    std::ofstream(outside, std::ios::binary) << good;
    fs::remove(dir / cache_name);
    fs::create_symlink(outside, dir / cache_name);
    {
        auto host = make_host(config);
        ASSERT_TRUE(host->load_module(echo).ok());
        EXPECT_EQ(host->load_counts().compiled, 1u);
        EXPECT_FALSE(fs::is_symlink(dir / cache_name));
    }

    for (const std::string& name : names_in(dir)) EXPECT_EQ(name.find("tmp"), std::string::npos) << name;
}

TEST(PluginHost, FuelChangesTheCacheFileName) {
    TempDir tmp;
    PluginHostConfig config;
    config.cache_dir = tmp.path();
    const ModuleId id = ModuleId::of(test_module("echo"));
    const std::string without_fuel = make_host(config)->cache_file_name(id);
    config.fuel = 1000;
    EXPECT_NE(make_host(config)->cache_file_name(id), without_fuel);
}

TEST(PluginHost, CacheDirectoryThatCannotBeCreated) {
    TempDir tmp;
    std::ofstream(tmp.path() / "file") << "x";
    PluginHostConfig config;
    config.cache_dir = tmp.path() / "file" / "compiled";
    auto host = PluginHost::create(config);
    ASSERT_FALSE(host.ok());
    EXPECT_EQ(failure(host).kind(), PluginError::Kind::Cache);
    EXPECT_EQ(failure(host).text(), "module cache " + config.cache_dir->string() + ": Not a directory (os error 20)");
}

}  // namespace
}  // namespace wm::plugins
