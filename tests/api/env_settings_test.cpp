#include <gtest/gtest.h>

#include <map>

#include "wm/api/env_settings.hpp"

namespace wm::api {
namespace {

EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(EnvSettings, FileLocations) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::string config;
        std::string cache;
    };
    const Case cases[] = {
        {{}, ".config/wendlectl/config.toml", ".cache/wendlectl"},
        {{{"HOME", "/home/u"}}, "/home/u/.config/wendlectl/config.toml", "/home/u/.cache/wendlectl"},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/xdg/c"}, {"XDG_CACHE_HOME", "/xdg/k"}},
         "/xdg/c/wendlectl/config.toml", "/xdg/k/wendlectl"},
        {{{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", ""}, {"XDG_CACHE_HOME", ""}}, "wendlectl/config.toml", "wendlectl"},
        {{{"WENDLECTL_CONFIG", "rel/my.toml"}, {"XDG_CONFIG_HOME", "/xdg/c"}}, "rel/my.toml", ".cache/wendlectl"},
        {{{"WENDLECTL_CONFIG", ""}, {"HOME", "/home/u"}}, "", "/home/u/.cache/wendlectl"},
    };
    for (const Case& c : cases) {
        EnvSettings s = EnvSettings::load(env_of(c.vars));
        EXPECT_EQ(s.config_path, std::filesystem::path(c.config)) << c.config;
        EXPECT_EQ(s.cache_dir, std::filesystem::path(c.cache)) << c.cache;
        EXPECT_EQ(config_file_path(env_of(c.vars)), s.config_path);
        EXPECT_EQ(cache_dir_path(env_of(c.vars)), s.cache_dir);
    }
}

TEST(EnvSettings, OverridesCountOnlyWhenUsable) {
    EnvSettings set = EnvSettings::load(env_of({{"WENDLECTL_SERVER", " https://x/ "},
                                                {"WENDLECTL_TOKEN", "wmt_abc"},
                                                {"WENDLECTL_CA_CERT", "ca\xff.pem"}}));
    EXPECT_EQ(set.server, " https://x/ ");
    EXPECT_EQ(set.token, "wmt_abc");
    EXPECT_EQ(set.ca_cert, std::filesystem::path("ca\xff.pem"));

    EnvSettings unusable = EnvSettings::load(
        env_of({{"WENDLECTL_SERVER", ""}, {"WENDLECTL_TOKEN", "bad\xff"}, {"WENDLECTL_CA_CERT", ""}}));
    EXPECT_EQ(unusable.server, std::nullopt);
    EXPECT_EQ(unusable.token, std::nullopt);
    EXPECT_EQ(unusable.ca_cert, std::nullopt);

    EXPECT_EQ(EnvSettings::load(env_of({})).poll_interval, std::chrono::seconds(2));
}

}  // namespace
}  // namespace wm::api
