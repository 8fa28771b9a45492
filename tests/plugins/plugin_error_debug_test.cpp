#include <gtest/gtest.h>

#include "wm/plugins/plugin_error_debug.hpp"

namespace wm::plugins {
namespace {

TEST(PluginErrorDebug, FormsOfEveryVariant) {
    Duration five_seconds{};
    five_seconds.seconds = 5;
    ModuleId id{};
    struct Case {
        PluginError error;
        std::string form;
    };
    const Case cases[] = {
        {PluginError::compile("bad \"magic\""), "Compile(\"bad \\\"magic\\\"\")"},
        {PluginError::not_loaded(id), "NotLoaded(" + id.debug_text() + ")"},
        {PluginError::instantiate("missing import"), "Instantiate(\"missing import\")"},
        {PluginError::timeout(five_seconds), "Timeout(5s)"},
        {PluginError::out_of_fuel(), "OutOfFuel"},
        {PluginError::exit(-3, "boom\n"), "Exit { code: -3, stderr: \"boom\\n\" }"},
        {PluginError::trap("unreachable", ""), "Trap { message: \"unreachable\", stderr: \"\" }"},
        {PluginError::invalid_request("r"), "InvalidRequest(\"r\")"},
        {PluginError::rejected("no"), "Rejected(\"no\")"},
        {PluginError::response("eof"), "Response(\"eof\")"},
        {PluginError::cache("/c/m.bin", "Permission denied (os error 13)"),
         "Cache { path: \"/c/m.bin\", source: \"Permission denied (os error 13)\" }"},
    };
    for (const Case& c : cases) EXPECT_EQ(plugin_error_debug_text(c.error), c.form);
}

TEST(PluginErrorDebug, OnlyCacheErrorsHaveACause) {
    EXPECT_EQ(plugin_error_source_text(PluginError::cache("/c/m.bin", "Permission denied (os error 13)")),
              "Permission denied (os error 13)");
    Duration limit{};
    limit.seconds = 1;
    EXPECT_EQ(plugin_error_source_text(PluginError::timeout(limit)), std::nullopt);
    EXPECT_EQ(plugin_error_source_text(PluginError::out_of_fuel()), std::nullopt);
}

}  // namespace
}  // namespace wm::plugins
