#include "wm/api/env_settings.hpp"

#include <cstdlib>

#include "wm/core/utf8.hpp"

namespace wm::api {

std::optional<std::string> process_env(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

std::filesystem::path config_file_path(const EnvLookup& env) {
    if (auto path = env("WENDLECTL_CONFIG")) return std::filesystem::path(*path);
    std::filesystem::path base;
    if (auto xdg = env("XDG_CONFIG_HOME")) {
        base = *xdg;
    } else if (auto home = env("HOME")) {
        base = std::filesystem::path(*home) / ".config";
    } else {
        base = ".config";
    }
    return base / "wendlectl" / "config.toml";
}

std::filesystem::path cache_dir_path(const EnvLookup& env) {
    std::filesystem::path base;
    if (auto xdg = env("XDG_CACHE_HOME")) {
        base = *xdg;
    } else if (auto home = env("HOME")) {
        base = std::filesystem::path(*home) / ".cache";
    } else {
        base = ".cache";
    }
    return base / "wendlectl";
}

namespace {

std::optional<std::string> text_setting(const EnvLookup& env, const char* name) {
    auto value = env(name);
    if (!value || value->empty() || !utf8::is_valid(*value)) return std::nullopt;
    return value;
}

}  // namespace

EnvSettings EnvSettings::load(const EnvLookup& env) {
    EnvSettings s;
    s.config_path = config_file_path(env);
    s.cache_dir = cache_dir_path(env);
    s.server = text_setting(env, "WENDLECTL_SERVER");
    s.token = text_setting(env, "WENDLECTL_TOKEN");
    if (auto ca = env("WENDLECTL_CA_CERT"); ca && !ca->empty()) s.ca_cert = std::filesystem::path(*ca);
    s.poll_interval = std::chrono::milliseconds(2000);
    return s;
}

}  // namespace wm::api
