#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "fake_api_client.hpp"
#include "kept_writer.hpp"
#include "temp_dir.hpp"
#include "wm/api/api_error.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/tool_modules.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/plugins/plugin_error.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::testing::FakeApiClient;
using api::testing::header_of;
using api::testing::TempDir;

std::string digest_of(std::string_view bytes) {
    return plugins::ModuleId::of({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}).text();
}

struct ToolModuleCache : ::testing::Test {
    TempDir dir;
    std::shared_ptr<FakeApiClient> api = std::make_shared<FakeApiClient>();
    FakeInterrupt interrupt;
    std::string err;
    output::OutputContext ctx;
    cli::ArgMatches no_args;
    Call call{"telegraf-parse", no_args, ctx};

    const std::string module = std::string("\0asm\x01\0\0\0 parsers 1", 18);
    const std::string sha = digest_of(module);

    ToolModuleCache() {
        ctx.stdout_writer = std::make_unique<output::StringWriter>();
        ctx.stderr_writer = std::make_unique<testing::KeptWriter>(err);
        ctx.api = api;
        ctx.cache_dir = dir.path();
        ctx.cwd = dir.path();
        ctx.interrupt = &interrupt;
    }

    fs::path folder() const { return dir.path() / "wasm"; }
    std::string fetch(std::string_view version = "1.30.0", std::uint64_t max = kMaxToolModuleBytes) {
        return fetch_tool_module(call, AgentKind::Telegraf, version, "parsers", max);
    }
    // The folder's entries with their modification times.
    std::vector<std::pair<std::string, fs::file_time_type>> listing() const {
        std::vector<std::pair<std::string, fs::file_time_type>> out;
        for (const auto& entry : fs::directory_iterator(folder())) {
            out.emplace_back(entry.path().filename().string(), entry.last_write_time());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // A cache entry as a first fetch leaves it, with old times.
    void seed() {
        api->reply(200, module);
        ASSERT_EQ(fetch(), module);
        for (const auto& entry : fs::directory_iterator(folder())) {
            fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(24));
        }
        api->requests.clear();
    }
    std::optional<std::string> tag(std::size_t request) const {
        return header_of(api->requests.at(request), "if-none-match");
    }
};

TEST_F(ToolModuleCache, FirstFetchStoresTheModuleAndItsSidecarAndTheNextAsksWithTheDigest) {
    api->reply(200, module);
    EXPECT_EQ(fetch(), module);
    ASSERT_EQ(api->requests.size(), 1u);
    EXPECT_EQ(api->requests[0].path, "/api/v1/catalog/telegraf/1.30.0/wasm/parsers");
    EXPECT_EQ(tag(0), std::nullopt);
    EXPECT_EQ(TempDir::read(folder() / (sha + ".wasm")), module);
    EXPECT_EQ(TempDir::read(folder() / "telegraf-1.30.0-parsers.sha256"), sha + "\n");

    for (const auto& entry : fs::directory_iterator(folder())) {
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(24));
    }
    const auto before = listing();
    api->reply(304);
    EXPECT_EQ(fetch(), module);
    ASSERT_EQ(api->requests.size(), 2u);
    EXPECT_EQ(tag(1), "\"" + sha + "\"");
    EXPECT_EQ(listing(), before);  // nothing written, no temporary file left
    EXPECT_EQ(err, "");
}

TEST_F(ToolModuleCache, ADamagedModuleOnA304IsDownloadedAgain) {
    seed();
    std::ofstream(folder() / (sha + ".wasm"), std::ios::binary) << "garbage";
    api->reply(304).reply(200, module);
    EXPECT_EQ(fetch(), module);
    ASSERT_EQ(api->requests.size(), 2u);
    EXPECT_EQ(tag(0), "\"" + sha + "\"");
    EXPECT_EQ(tag(1), std::nullopt);
    EXPECT_EQ(TempDir::read(folder() / (sha + ".wasm")), module);
}

TEST_F(ToolModuleCache, ARefusedAnswerIsAskedAgainWithoutTheTag) {
    // A good second answer is stored and used.
    seed();
    const std::string newer = module + "2";
    api->reply(500, "oops").reply(200, newer);
    EXPECT_EQ(fetch(), newer);
    EXPECT_EQ(tag(1), std::nullopt);
    EXPECT_EQ(TempDir::read(folder() / "telegraf-1.30.0-parsers.sha256"), digest_of(newer) + "\n");
    EXPECT_EQ(TempDir::read(folder() / (digest_of(newer) + ".wasm")), newer);

    // A second refusal is the server's error.
    api->requests.clear();
    api->reply(404, R"({"code":"not_found","title":"Not found","detail":"no module parsers"})")
        .reply(404, R"({"code":"not_found","title":"Not found","detail":"no module parsers"})");
    try {
        fetch();
        FAIL() << "no error";
    } catch (const Error& e) {
        ASSERT_NE(e.find_payload<api::ApiError>(), nullptr) << e.full_text();
        EXPECT_EQ(e.find_payload<api::ApiError>()->status(), 404);
    }
    EXPECT_EQ(api->requests.size(), 2u);
}

TEST_F(ToolModuleCache, WithoutAServerTheCachedModuleIsUsedOnlyWhenIntact) {
    auto go_offline = [&] { api->fail("connection refused").fail("connection refused").fail("connection refused"); };

    // Nothing cached: the transport error.
    go_offline();
    try {
        fetch();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "connection refused");
    }

    seed();
    go_offline();
    EXPECT_EQ(fetch(), module);
    EXPECT_EQ(err, "offline (connection refused); using the cached module\n");

    err.clear();
    std::ofstream(folder() / (sha + ".wasm"), std::ios::binary) << module << "tampered";
    go_offline();
    try {
        fetch();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "offline (connection refused); the cached module " +
                                     (folder() / (sha + ".wasm")).string() +
                                     " is damaged, connect to the server to download it again");
        EXPECT_EQ(exit_code_of_error(e), 1);
    }
    EXPECT_EQ(err, "");
}

TEST_F(ToolModuleCache, OnlyASidecarOfSixtyFourLowerCaseHexDigitsIsAnEntry) {
    std::string upper = sha;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    struct Case {
        std::string sidecar;
        bool entry;
    };
    const Case cases[] = {
        {sha + "\n", true},
        {"  " + sha + " \r\n", true},
        {"../x", false},  // would name a file beside the cache folder
        {upper, false},
        {sha + "0", false},
        {sha.substr(1), false},
        {"", false},
    };
    std::ofstream(dir.path() / "x.wasm", std::ios::binary) << module;
    fs::create_directories(folder());
    std::ofstream(folder() / (sha + ".wasm"), std::ios::binary) << module;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sidecar);
        std::ofstream(folder() / "telegraf-1.30.0-parsers.sha256", std::ios::binary) << c.sidecar;
        api->requests.clear();
        api->reply(200, module);
        EXPECT_EQ(fetch(), module);
        EXPECT_EQ(tag(0).has_value(), c.entry);
    }
}

TEST_F(ToolModuleCache, AVersionWithSlashesIsOneSegmentAndOneFileName) {
    api->reply(200, module);
    fetch_tool_module(call, AgentKind::Vector, "a/b\\c d", "vrl");
    EXPECT_EQ(api->requests.at(0).path, "/api/v1/catalog/vector/a%2Fb%5Cc%20d/wasm/vrl");
    EXPECT_TRUE(fs::exists(folder() / "vector-a_b_c d-vrl.sha256"));
}

TEST_F(ToolModuleCache, AModuleLargerThanTheLimitIsNeitherStoredNorUsed) {
    api->reply(200, "12345");
    try {
        fetch("1.30.0", 4);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "module parsers 1.30.0: larger than 4 bytes");
    }
    EXPECT_TRUE(fs::is_empty(folder()));
}

TEST_F(ToolModuleCache, AnAnswerThatIsNoModuleIsNotKept) {
    // A portal's page must not take the place of the module the sidecar names.
    seed();
    api->reply(200, "<html><body>Sign in to the network</body></html>");
    try {
        fetch();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "module parsers 1.30.0: the server's answer is not a WebAssembly module");
    }
    EXPECT_EQ(TempDir::read(folder() / "telegraf-1.30.0-parsers.sha256"), sha + "\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 2);
}

TEST(DefaultAgentVersion, TheMostCommonVersionWithTheGreatestTextAmongEqualCounts) {
    struct Case {
        const char* groups;
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {R"([{"key":{"version":"1.9.0"},"count":3},{"key":{"version":"1.10.0"},"count":3}])", "1.9.0"},
        {R"([{"key":{"version":"1.2"},"count":5},{"key":{"version":"1.3"},"count":2}])", "1.2"},
        {R"([{"key":{"version":"1.2"},"count":2.5},{"key":{"version":"1.1"},"count":0}])", "1.2"},
        {R"([{"key":{"version":"1.1"},"count":1},{"key":{"version":"1.0"},"count":2.5}])", "1.1"},
        {R"([{"key":{"version":"2"},"count":18446744073709551615},{"key":{"version":"1"},"count":-1}])", "2"},
        {R"([{"key":{"version":""},"count":9},{"key":{"version":3},"count":9},{"count":9},
             {"key":"1.0","count":9},{"key":{"version":"0.1"},"count":1}])", "0.1"},
        {R"([{"key":{"version":7},"count":1},{"count":4}])", std::nullopt},
        {R"([])", std::nullopt},
        {R"({"version":"1.0"})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        Json summary = Json::object();
        summary["groups"] = json::parse(c.groups).value();
        EXPECT_EQ(most_common_version(summary), c.version);
    }
    EXPECT_EQ(most_common_version(Json::object()), std::nullopt);
}

TEST(DefaultAgentVersion, AsksTheSummaryAndWantsAVersionWhenThereIsNone) {
    auto api = std::make_shared<FakeApiClient>();
    output::OutputContext ctx;
    ctx.api = api;
    cli::ArgMatches no_args;
    Call call{"vector-vrl", no_args, ctx};
    api->reply(200, R"({"groups":[{"key":{"version":"1.29.4"},"count":12}]})");
    EXPECT_EQ(default_agent_version(call, AgentKind::Telegraf), "1.29.4");
    EXPECT_EQ(api->requests.at(0).path, "/api/v1/agents/summary?kind=telegraf&group_by=version");

    api->reply(200, R"({"groups":[]})");
    try {
        default_agent_version(call, AgentKind::Vector);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "no vector agents to take the version from; give --version");
        EXPECT_EQ(exit_code_of_error(e), 2);
    }
}

}  // namespace
}  // namespace wm::commands
