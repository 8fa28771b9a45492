#pragma once
// The per-user configuration file: named contexts (server URL, API token,
// optional CA file) and the current one; and how the effective server, token
// and CA of a command are chosen, with the environment's overrides first.
//
// File format (TOML), written in this order and layout:
//   current = "prod"
//
//   [contexts.prod]
//   server = "https://wm.example.com"
//   token = "wmt_..."
//   ca_cert = "/etc/wm/ca.pem"
// Unknown keys are ignored when reading and dropped at the next save.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "wm/core/error.hpp"

namespace wm::api {

struct EnvSettings;

struct Ctx {
    std::string server;
    std::string token;
    std::optional<std::filesystem::path> ca_cert;

    bool operator==(const Ctx&) const = default;
};

// How long a change of the configuration waits for another run changing it.
inline constexpr std::chrono::milliseconds kConfigLockWait{10'000};

struct Config {
    std::optional<std::string> current;
    std::map<std::string, Ctx> contexts;  // ascending byte order of names

    // A missing file gives an empty Config. Errors: "reading {path}" around
    // the system's or the TOML reader's error.
    static Config load(const std::filesystem::path& path);

    // Writes the whole file through write_private_file with mode 0600. When
    // `path` is a symbolic link, the file it points at is replaced (in that
    // file's folder) and the link stays. Errors: "writing {file}" around the
    // system's error; a ca_cert path or a text that is not valid UTF-8 cannot
    // be written. The file stays as it was after any error.
    void save(const std::filesystem::path& path) const;

    // Read, change and save under an exclusive lock on "{file}.lock", so that
    // runs changing the configuration at the same time take turns and none
    // loses another's change. Waits at most `wait` for the lock, then fails
    // with "another wendlectl has been changing {file} for 10 seconds; try
    // again when it is done". Errors of `change` end the update with nothing
    // written. Returns what was saved.
    static Config update(const std::filesystem::path& path, const std::function<void(Config&)>& change,
                         std::chrono::milliseconds wait = kConfigLockWait);

    // Stores `ctx` under `name` (replacing a context of that name whole) and
    // makes it current.
    void set_context(const std::string& name, Ctx ctx);

    // The file's text.
    std::string to_toml() const;

    bool operator==(const Config&) const = default;
};

// The context name that login uses without --name: the URL's host (lower
// case, IPv6 in brackets, no port), or the whole text when it has none.
std::string default_context_name(std::string_view server);

// The environment's overrides (WENDLECTL_SERVER, WENDLECTL_TOKEN,
// WENDLECTL_CA_CERT), as EnvSettings holds them.
struct ContextOverrides {
    std::optional<std::string> server;
    std::optional<std::string> token;
    std::optional<std::filesystem::path> ca_cert;
};

struct ResolvedContext {
    std::optional<std::string> server;
    std::optional<std::string> token;
};

// `context_name` is the global --context (or WENDLECTL_CONTEXT). With a name,
// that context must exist ("no context {name}"); without one, `current` is
// used when it names a stored context. Overrides win over the context.
ResolvedContext resolve_context(const Config& config, const std::optional<std::string>& context_name,
                                const ContextOverrides& overrides);

// The override's CA file, else the picked context's; never fails.
std::optional<std::filesystem::path> resolve_ca_cert(const Config& config,
                                                     const std::optional<std::string>& context_name,
                                                     const ContextOverrides& overrides);

// The same with the overrides of EnvSettings (server, token, ca_cert).
ContextOverrides overrides_of(const EnvSettings& env);
ResolvedContext resolve_context(const Config& config, const std::optional<std::string>& context_name,
                                const EnvSettings& env);
std::optional<std::filesystem::path> resolve_ca_cert(const Config& config,
                                                     const std::optional<std::string>& context_name,
                                                     const EnvSettings& env);

// plain: "no context {name}", for `context use` and `--context` alike.
Error no_context_error(std::string_view name);

}  // namespace wm::api
