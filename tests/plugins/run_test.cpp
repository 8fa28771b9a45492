#include <gtest/gtest.h>

#include <chrono>

#include "test_support.hpp"
#include "wm/plugins/host.hpp"
#include "wm/plugins/requests.hpp"

namespace wm::plugins {
namespace {

using testing::failure;

using testing::TempDir;
using testing::test_module;

class PluginRun : public ::testing::Test {
protected:
    std::unique_ptr<PluginHost> host(PluginHostConfig config = {}) {
        auto made = PluginHost::create(std::move(config));
        if (!made) ADD_FAILURE() << failure(made).text();
        return std::move(made).value();
    }

    // Runs `module` once with `request` in a host of its own.
    Expected<std::string> run(const std::string& module, std::string_view request, PluginHostConfig config = {},
                                  ClockTime clock = {}) {
        const auto bytes = test_module(module);
        return host(std::move(config))->run_output(ModuleRef::bytes(bytes), request, clock);
    }
};

std::uint64_t hex_u64_le(std::string_view hex) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        value |= std::stoull(std::string(hex.substr(2 * i, 2)), nullptr, 16) << (8 * i);
    }
    return value;
}

TEST_F(PluginRun, RequestReachesStandardInputUpToTheLimit) {
    PluginHostConfig config;
    config.max_request_bytes = 10;
    auto out = run("echo", "0123456789", config);
    ASSERT_TRUE(out.ok()) << failure(out).text();
    EXPECT_EQ(*out, "0123456789");

    auto refused = run("echo", "0123456789a", config);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(failure(refused).kind(), PluginError::Kind::InvalidRequest);
    EXPECT_EQ(failure(refused).text(), "invalid request: request larger than 10 bytes");

    auto exited = run("echo_exit0", "{}");
    ASSERT_TRUE(exited.ok()) << failure(exited).text();
    EXPECT_EQ(*exited, "{}");
}

#ifdef WM_PLUGIN_TEST_C_MODULE
TEST_F(PluginRun, ModuleBuiltWithTheWasiCLibrary) {
    auto h = host();
    const auto module = test_module("stdio_echo");
    const std::string request = R"({"abi":1,"program":"."})";
    auto out = h->run_output(ModuleRef::bytes(module), request, {});
    ASSERT_TRUE(out.ok()) << failure(out).text();
    EXPECT_EQ(*out, request);

    auto exited = h->run_output(ModuleRef::bytes(module), "exit 4", {});
    ASSERT_FALSE(exited.ok());
    EXPECT_EQ(failure(exited).text(), "the module exited with code 4: asked to exit with 4\n");
}
#endif

TEST_F(PluginRun, SandboxShowsFixedRandomBytesClockAndArguments) {
    auto out = run("sandbox", "", {}, ClockTime{1717243200, 5});
    ASSERT_TRUE(out.ok()) << failure(out).text();
    const std::string& text = *out;
    ASSERT_EQ(text.size(), 128u + 7);
    // Two requests of 20 bytes continue one cycle of 0x00 .. 0x1F.
    EXPECT_EQ(text.substr(0, 80),
              "000102030405060708090a0b0c0d0e0f10111213"
              "1415161718191a1b1c1d1e1f0001020304050607");
    EXPECT_EQ(hex_u64_le(text.substr(80, 16)), 1717243200'000000005ull);
    EXPECT_EQ(text.substr(96, 32), "0100000007000000" "0000000000000000");  // argc 1, 7 bytes; no environment
    EXPECT_EQ(text.substr(128), std::string("module\0", 7));

    auto before_1970 = run("sandbox", "", {}, ClockTime{-86400, 0});
    ASSERT_TRUE(before_1970.ok());
    EXPECT_EQ(hex_u64_le(before_1970->substr(80, 16)), 0u);
}

TEST_F(PluginRun, ExitStatusAndStandardError) {
    auto out = run("exit3", "");
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(failure(out).kind(), PluginError::Kind::Exit);
    EXPECT_EQ(failure(out).exit_code(), 3);
    EXPECT_EQ(failure(out).text(), "the module exited with code 3: bad config \xEF\xBF\xBD\n");
}

TEST_F(PluginRun, TrapsAndOtherFailuresAreTraps) {
    auto trapped = run("trap", "");
    ASSERT_FALSE(trapped.ok());
    EXPECT_EQ(failure(trapped).kind(), PluginError::Kind::Trap);
    EXPECT_NE(failure(trapped).detail().find("unreachable"), std::string::npos) << failure(trapped).text();
    EXPECT_EQ(failure(trapped).stderr_text(), "about to fail\n");

    auto no_start = run("no_start", "");
    ASSERT_FALSE(no_start.ok());
    EXPECT_EQ(failure(no_start).kind(), PluginError::Kind::Trap);
    EXPECT_NE(failure(no_start).text().find("_start"), std::string::npos) << failure(no_start).text();

    PluginHostConfig small;
    small.max_memory_bytes = 1 << 20;
    auto too_big = run("big_memory", "", small);
    ASSERT_FALSE(too_big.ok());
    EXPECT_EQ(failure(too_big).kind(), PluginError::Kind::Trap);
}

TEST_F(PluginRun, MemoryGrowthPastTheLimitFailsInsideTheModule) {
    PluginHostConfig small;
    small.max_memory_bytes = 1 << 20;
    auto refused = run("grow", "", small);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(failure(refused).kind(), PluginError::Kind::Exit);
    EXPECT_EQ(failure(refused).text(), "the module exited with code 7: memory growth refused\n");

    EXPECT_TRUE(run("grow", "").ok());
}

TEST_F(PluginRun, OutputIsBounded) {
    PluginHostConfig config;
    config.max_output_bytes = 1 << 20;
    auto out = run("flood", "1", config);
    ASSERT_TRUE(out.ok()) << failure(out).text();
    EXPECT_EQ(out->size(), 1u << 20);

    auto flooded = host(config)->run<RawResponse>(ModuleRef::bytes(test_module("flood")), "1", {});
    ASSERT_FALSE(flooded.ok());
    EXPECT_EQ(failure(flooded).kind(), PluginError::Kind::Response);

    auto err = run("flood", "2", config);
    ASSERT_FALSE(err.ok());
    EXPECT_EQ(failure(err).kind(), PluginError::Kind::Exit);
    EXPECT_EQ(failure(err).exit_code(), 1);
    EXPECT_EQ(failure(err).stderr_text().size(), 65536u);
}

TEST_F(PluginRun, EndlessModuleTimesOut) {
    PluginHostConfig config;
    config.timeout = Duration{0, 300'000'000};
    const auto start = std::chrono::steady_clock::now();
    auto out = run("loop", "", config);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(failure(out).kind(), PluginError::Kind::Timeout);
    EXPECT_EQ(failure(out).text(), "the module ran longer than 300ms");
    EXPECT_GE(elapsed, std::chrono::milliseconds(250));
    EXPECT_LT(elapsed, std::chrono::seconds(5));

    config.timeout = Duration{0, 5'000'000};  // below one tick: still one tick
    auto tiny = run("loop", "", config);
    ASSERT_FALSE(tiny.ok());
    EXPECT_EQ(failure(tiny).text(), "the module ran longer than 5ms");
}

TEST_F(PluginRun, FuelRunsOut) {
    PluginHostConfig config;
    config.fuel = 10'000;
    auto out = run("loop", "", config);
    ASSERT_FALSE(out.ok());
    EXPECT_EQ(failure(out).kind(), PluginError::Kind::OutOfFuel);
    EXPECT_EQ(failure(out).text(), "the module ran out of fuel");

    EXPECT_TRUE(run("echo", "x", config).ok());
}

TEST_F(PluginRun, RepliesReadByEachProtocol) {
    auto h = host();
    const auto echo = test_module("echo");
    const auto ref = ModuleRef::bytes(echo);

    auto empty = h->run<RawResponse>(ref, "", {});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(failure(empty).text(), "invalid module response: EOF while parsing a value at line 1 column 0");

    auto other_abi = h->run<RawResponse>(ref, R"({"abi":2,"results":[]})", {});
    ASSERT_FALSE(other_abi.ok());
    EXPECT_EQ(failure(other_abi).text(), "invalid module response: module answered with abi 2");

    auto vrl_rejected = h->run<VrlResponse>(ref, R"({"error":"no program"})", {});
    ASSERT_FALSE(vrl_rejected.ok());
    EXPECT_EQ(failure(vrl_rejected).kind(), PluginError::Kind::Rejected);
    EXPECT_EQ(failure(vrl_rejected).text(), "no program");

    auto vrl_missing = h->run<VrlResponse>(ref, R"({"abi":1})", {});
    ASSERT_FALSE(vrl_missing.ok());
    EXPECT_EQ(failure(vrl_missing).text(), "invalid module response: missing field `vector_version` at line 1 column 8");
    EXPECT_EQ(h->load_counts().compiled, 1u);
}

TEST_F(PluginRun, TelegrafRequestEndToEnd) {
    auto h = host();
    TelegrafParseRequest request;
    request.parser = "influx";
    request.config_toml = "";
    request.samples = {{"cpu.txt", "cpu usage=3i"}};

    auto reply = run_telegraf_parse_request(*h, test_module("telegraf_reply"), request);
    ASSERT_TRUE(reply.ok()) << failure(reply).text();
    EXPECT_EQ(reply->telegraf_version, "1.30.0");
    ASSERT_EQ(reply->results.size(), 2u);
    EXPECT_EQ(reply->results[0].metrics.at(0).fields.at("usage"), Json(3u));
    EXPECT_EQ(reply->results[1].error, "metric parse error");

    auto rejected = run_telegraf_parse_request(*h, test_module("rejecting"), request);
    ASSERT_FALSE(rejected.ok());
    EXPECT_EQ(failure(rejected).kind(), PluginError::Kind::Rejected);
    EXPECT_EQ(failure(rejected).text(), "parser \"nope\" is not available");

    // The module sees the request and, on its wall clock, the default time.
    request.default_time = "2024-06-01T14:00:00.5+02:00";
    auto mirrored = run_telegraf_parse_request(*h, test_module("telegraf_mirror"), request);
    ASSERT_TRUE(mirrored.ok()) << failure(mirrored).text();
    EXPECT_EQ(hex_u64_le(mirrored->telegraf_version), 1717243200'500000000ull);
    const Json& seen = mirrored->results.at(0).metrics.at(0).fields.at("request");
    EXPECT_EQ(json::to_compact(seen),
              R"({"abi":1,"config_toml":"","default_time":"2024-06-01T14:00:00.5+02:00","parser":"influx",)"
              R"("samples":[{"data_b64":"Y3B1IHVzYWdlPTNp","name":"cpu.txt"}]})");

    // Without a default time the request carries the time the clock shows.
    request.default_time.reset();
    auto now = run_telegraf_parse_request(*h, test_module("telegraf_mirror"), request);
    ASSERT_TRUE(now.ok()) << failure(now).text();
    const std::string sent = now->results.at(0).metrics.at(0).fields.at("request").at("default_time");
    ASSERT_EQ(sent.back(), 'Z');
    const ClockTime shown = *parse_rfc3339(sent);
    EXPECT_EQ(hex_u64_le(now->telegraf_version),
              static_cast<std::uint64_t>(shown.seconds) * 1'000'000'000 + static_cast<std::uint64_t>(shown.nanos));
    EXPECT_LE(std::abs(shown.seconds - system_time_now().seconds), 60);
}

TEST_F(PluginRun, RequestsRefusedBeforeTheModuleStarts) {
    auto h = host();
    const std::vector<std::uint8_t> not_a_module = {'x'};  // would fail to compile
    TelegrafParseRequest request;
    request.abi = 2;
    auto abi = run_telegraf_parse_request(*h, not_a_module, request);
    ASSERT_FALSE(abi.ok());
    EXPECT_EQ(failure(abi).text(), "invalid request: abi 2 is not supported, this host speaks 1");

    request.abi = 1;
    request.default_time = "tomorrow";
    auto time = run_telegraf_parse_request(*h, not_a_module, request);
    ASSERT_FALSE(time.ok());
    EXPECT_EQ(failure(time).text(), "invalid request: default_time tomorrow: input contains invalid characters");

    VrlRequest vrl;
    vrl.program = std::string("\xff");
    auto text = run_vector_vrl_request(*h, not_a_module, vrl);
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(failure(text).kind(), PluginError::Kind::InvalidRequest);
    EXPECT_EQ(h->load_counts().compiled, 0u);
}

TEST_F(PluginRun, VrlTaskRunsOnItsOwnHost) {
    TempDir tmp;
    VrlRequest request;
    request.program = ".message = upcase(.message)";
    request.events = {json::parse(R"({"message":"hi"})").value()};
    request.default_time = "1960-01-01T00:00:00Z";

    auto reply = run_vector_vrl_task(tmp.path() / "compiled", test_module("vrl_reply"), request);
    ASSERT_TRUE(reply.ok()) << failure(reply).text();
    ASSERT_EQ(reply->results.size(), 1u);
    EXPECT_EQ(reply->results[0].output, json::parse(R"({"message":"HI"})").value());

    auto mirrored = run_vector_vrl_task(tmp.path() / "compiled", test_module("vrl_mirror"), request);
    ASSERT_TRUE(mirrored.ok()) << failure(mirrored).text();
    EXPECT_EQ(hex_u64_le(mirrored->vector_version), 0u);  // before 1970: the epoch
    EXPECT_EQ(json::to_compact(mirrored->results.at(0).event),
              R"({"abi":1,"default_time":"1960-01-01T00:00:00Z","events":[{"message":"hi"}],)"
              R"j("program":".message = upcase(.message)"})j");
}

TEST_F(PluginRun, CommandSettingsStopALoopAfterFiveSeconds) {
    auto timed_out = run_telegraf_parse_task(std::nullopt, test_module("loop"), TelegrafParseRequest{});
    ASSERT_FALSE(timed_out.ok());
    EXPECT_EQ(failure(timed_out).text(), "the module ran longer than 5s");
}

}  // namespace
}  // namespace wm::plugins
