#pragma once
// The settings one run takes from its environment: where the configuration
// file and the cache directory live, overrides of the server URL, the API
// token and the CA file, and the pause between two polls of a long operation.
// Built once at start, before the command line is parsed; never fails.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace wm::api {

// Reads one environment variable: its value when present (even empty).
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> process_env(const char* name);

struct EnvSettings {
    std::filesystem::path config_path;
    std::filesystem::path cache_dir;
    std::optional<std::string> server;               // WENDLECTL_SERVER: valid UTF-8, not empty
    std::optional<std::string> token;                // WENDLECTL_TOKEN: valid UTF-8, not empty
    std::optional<std::filesystem::path> ca_cert;    // WENDLECTL_CA_CERT: not empty
    std::chrono::milliseconds poll_interval{2000};  // always 2 seconds

    static EnvSettings load(const EnvLookup& env = process_env);
};

// $WENDLECTL_CONFIG, else ($XDG_CONFIG_HOME, or $HOME/.config, or .config)/wendlectl/config.toml.
std::filesystem::path config_file_path(const EnvLookup& env = process_env);
// ($XDG_CACHE_HOME, or $HOME/.cache, or .cache)/wendlectl.
std::filesystem::path cache_dir_path(const EnvLookup& env = process_env);

}  // namespace wm::api
