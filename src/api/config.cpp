#include "wm/api/config.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "file_io.hpp"
#include "wm/api/env_settings.hpp"
#include "wm/api/private_file.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/toml_string.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/core/url.hpp"
#include "wm/core/utf8.hpp"

namespace wm::api {

namespace {

std::string type_error(std::string_view key, std::string_view expected) {
    return "invalid type for `" + std::string(key) + "`: expected " + std::string(expected);
}

// Reads the configuration's records out of the file's value tree; throws the
// reader's message as a plain error.
Config read_config(const Json& root) {
    Config config;
    if (const Json* current = json::member(root, "current")) {
        if (!current->is_string()) throw Error(type_error("current", "a string"));
        config.current = current->get<std::string>();
    }
    const Json* contexts = json::member(root, "contexts");
    if (contexts == nullptr) return config;
    if (!contexts->is_object()) throw Error(type_error("contexts", "a table"));
    for (const auto& [name, node] : contexts->items()) {
        const std::string where = "contexts." + name;
        if (!node.is_object()) throw Error(type_error(where, "a table"));
        auto text = [&node = node, &where](const char* field, bool required) -> std::optional<std::string> {
            const Json* value = json::member(node, field);
            if (value == nullptr) {
                if (required) throw Error("missing field `" + std::string(field) + "` in `" + where + "`");
                return std::nullopt;
            }
            if (!value->is_string()) throw Error(type_error(where + "." + field, "a string"));
            return value->get<std::string>();
        };
        Ctx ctx;
        ctx.server = *text("server", true);
        ctx.token = *text("token", true);
        if (auto ca = text("ca_cert", false)) ctx.ca_cert = std::filesystem::path(*ca);
        config.contexts.emplace(name, std::move(ctx));
    }
    return config;
}

// The file that a write of `path` replaces: `path` itself, or, when it is a
// symbolic link (dotfile managers link the configuration into place), the
// file the chain of links ends at, so the link stays and its target changes.
std::filesystem::path write_target(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        std::error_code ec;
        std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) return target;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;  // a loop of links: the write fails with the system's error
}

// An exclusive lock held on "{target}.lock" while the configuration is read,
// changed and replaced, so that runs changing it at the same time take turns
// instead of losing each other's changes. The lock goes with the process, so
// a run that is killed never leaves it held.
class ConfigLock {
public:
    ConfigLock(const std::filesystem::path& target, std::chrono::milliseconds wait) {
        std::filesystem::path lock = target;
        lock += ".lock";
        fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) throw detail::os_error(errno).wrap("locking " + detail::display_path(lock));
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            int code = errno;
            if (code == EINTR) continue;
            if (code != EWOULDBLOCK) {
                ::close(fd_);
                throw detail::os_error(code).wrap("locking " + detail::display_path(lock));
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                ::close(fd_);
                throw Error("another wendlectl has been changing " + detail::display_path(target) + " for " +
                            wait_text(wait) + "; try again when it is done");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ConfigLock(const ConfigLock&) = delete;
    ConfigLock& operator=(const ConfigLock&) = delete;
    ~ConfigLock() { ::close(fd_); }  // closing releases the lock

private:
    static std::string wait_text(std::chrono::milliseconds wait) {
        if (wait.count() % 1000 != 0) return std::to_string(wait.count()) + " ms";
        const auto seconds = wait.count() / 1000;
        return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    }

    int fd_ = -1;
};

void create_parent(const std::filesystem::path& path) {
    const std::filesystem::path parent = path.parent_path();
    if (parent.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) throw Error(ec.message());
}

void append_toml_string(std::string& out, std::string_view text) {
    if (!utf8::is_valid(text)) throw Error("the configuration holds text that is not valid UTF-8");
    toml_string::append_basic_string(out, text);
}

void append_toml_key(std::string& out, std::string_view key) {
    if (toml_string::is_bare_key(key)) {
        out += key;
    } else {
        append_toml_string(out, key);
    }
}

const Ctx* picked_context(const Config& config, const std::optional<std::string>& context_name) {
    const std::optional<std::string>& name = context_name ? context_name : config.current;
    if (!name) return nullptr;
    auto it = config.contexts.find(*name);
    return it == config.contexts.end() ? nullptr : &it->second;
}

}  // namespace

Config Config::load(const std::filesystem::path& path) {
    const std::string reading = "reading " + detail::display_path(path);
    std::string text;
    if (int code = detail::read_file(path, text); code != 0) {
        if (code == ENOENT) return Config{};
        throw detail::os_error(code).wrap(reading);
    }
    if (!utf8::is_valid(text)) throw Error("stream did not contain valid UTF-8").wrap(reading);
    // Date-times are kept opaque: ignored under keys the format does not
    // know, a wrong type under the keys it does.
    TomlReadOptions options;
    options.date_times = TomlDateTimes::Opaque;
    Expected<Json> root = read_toml(text, options);
    if (!root) {
        const Error& error = root.error();
        std::string message = error.message();
        if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z') message[0] = static_cast<char>(message[0] - 'A' + 'a');
        if (const auto* at = error.find_payload<TomlSyntaxPosition>()) {
            message += " at line " + std::to_string(at->line) + " column " + std::to_string(at->column);
        }
        throw Error(std::move(message)).wrap(reading);
    }
    try {
        return read_config(*root);
    } catch (const Error& error) {
        throw error.wrap(reading);
    }
}

std::string Config::to_toml() const {
    std::string out;
    if (current) {
        out += "current = ";
        append_toml_string(out, *current);
        out += '\n';
    }
    for (const auto& [name, ctx] : contexts) {
        if (!out.empty()) out += '\n';
        out += "[contexts.";
        append_toml_key(out, name);
        out += "]\nserver = ";
        append_toml_string(out, ctx.server);
        out += "\ntoken = ";
        append_toml_string(out, ctx.token);
        out += '\n';
        if (ctx.ca_cert) {
            out += "ca_cert = ";
            append_toml_string(out, ctx.ca_cert->string());
            out += '\n';
        }
    }
    return out;
}

void Config::save(const std::filesystem::path& path) const {
    const std::filesystem::path target = write_target(path);
    const std::string text = to_toml();
    try {
        create_parent(target);
        write_private_file(target, text, 0600);
    } catch (const Error& error) {
        throw error.wrap("writing " + detail::display_path(target));
    }
}

Config Config::update(const std::filesystem::path& path, const std::function<void(Config&)>& change,
                      std::chrono::milliseconds wait) {
    const std::filesystem::path target = write_target(path);
    try {
        create_parent(target);
    } catch (const Error& error) {
        throw error.wrap("writing " + detail::display_path(target));
    }
    ConfigLock lock(target, wait);
    Config config = load(path);
    change(config);
    config.save(path);
    return config;
}

void Config::set_context(const std::string& name, Ctx ctx) {
    contexts[name] = std::move(ctx);
    current = name;
}

std::string default_context_name(std::string_view server) {
    auto url = Url::parse(server);
    if (url && !url->host_text().empty()) return url->host_text();
    return std::string(server);
}

ResolvedContext resolve_context(const Config& config, const std::optional<std::string>& context_name,
                                const ContextOverrides& overrides) {
    const Ctx* ctx = nullptr;
    if (context_name) {
        auto it = config.contexts.find(*context_name);
        if (it == config.contexts.end()) throw no_context_error(*context_name);
        ctx = &it->second;
    } else {
        ctx = picked_context(config, std::nullopt);
    }
    ResolvedContext resolved;
    resolved.server = overrides.server ? overrides.server : (ctx ? std::optional(ctx->server) : std::nullopt);
    resolved.token = overrides.token ? overrides.token : (ctx ? std::optional(ctx->token) : std::nullopt);
    return resolved;
}

std::optional<std::filesystem::path> resolve_ca_cert(const Config& config,
                                                     const std::optional<std::string>& context_name,
                                                     const ContextOverrides& overrides) {
    if (overrides.ca_cert) return overrides.ca_cert;
    const Ctx* ctx = picked_context(config, context_name);
    return ctx ? ctx->ca_cert : std::nullopt;
}

ContextOverrides overrides_of(const EnvSettings& env) { return ContextOverrides{env.server, env.token, env.ca_cert}; }

ResolvedContext resolve_context(const Config& config, const std::optional<std::string>& context_name,
                                const EnvSettings& env) {
    return resolve_context(config, context_name, overrides_of(env));
}

std::optional<std::filesystem::path> resolve_ca_cert(const Config& config,
                                                     const std::optional<std::string>& context_name,
                                                     const EnvSettings& env) {
    return resolve_ca_cert(config, context_name, overrides_of(env));
}

Error no_context_error(std::string_view name) { return Error::plain("no context " + std::string(name)); }

}  // namespace wm::api
