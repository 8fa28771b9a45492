#include "wm/plugins/plugin_error.hpp"

#include <gtest/gtest.h>

namespace wm::plugins {
namespace {

TEST(PluginError, Texts) {
    const ModuleId id = ModuleId::of({});
    const std::string empty_digest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    EXPECT_EQ(id.text(), empty_digest);
    EXPECT_EQ(id.debug_text(), "ModuleId(" + empty_digest + ")");

    EXPECT_EQ(PluginError::compile("bad magic").text(), "compiling the module: bad magic");
    EXPECT_EQ(PluginError::not_loaded(id).text(), "module " + empty_digest + " is not loaded");
    EXPECT_EQ(PluginError::instantiate("unknown import").text(), "instantiating the module: unknown import");
    EXPECT_EQ(PluginError::timeout({5, 0}).text(), "the module ran longer than 5s");
    EXPECT_EQ(PluginError::out_of_fuel().text(), "the module ran out of fuel");
    EXPECT_EQ(PluginError::exit(3, "no parser\n").text(), "the module exited with code 3: no parser\n");
    EXPECT_EQ(PluginError::trap("wasm trap: unreachable", "x").text(), "the module trapped: wasm trap: unreachable; stderr: x");
    EXPECT_EQ(PluginError::invalid_request("abi 2").text(), "invalid request: abi 2");
    EXPECT_EQ(PluginError::rejected("no such parser").text(), "no such parser");
    EXPECT_EQ(PluginError::response("no results").text(), "invalid module response: no results");

    const PluginError cache = PluginError::cache("/c/x", "Permission denied (os error 13)");
    EXPECT_EQ(cache.text(), "module cache /c/x: Permission denied (os error 13)");
    const Error error = cache.to_error();
    EXPECT_EQ(error.full_text(), cache.text());
    ASSERT_NE(error.cause(), nullptr);
    EXPECT_EQ(error.cause()->message(), "Permission denied (os error 13)");
}

TEST(PluginError, ShortDurations) {
    const std::pair<Duration, const char*> cases[] = {
        {{5, 0}, "5s"},          {{1, 500'000'000}, "1.5s"}, {{0, 250'000'000}, "250ms"},
        {{0, 5'000'000}, "5ms"}, {{0, 1'500}, "1.5µs"},      {{0, 7}, "7ns"},
        {{0, 0}, "0ns"},         {{2, 1}, "2.000000001s"},
    };
    for (const auto& [duration, text] : cases) EXPECT_EQ(short_duration_text(duration), text);
}

}  // namespace
}  // namespace wm::plugins
