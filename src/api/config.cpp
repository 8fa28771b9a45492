#include "wm/api/config.hpp"

#include <curl/curl.h>

#include <cerrno>
#include <toml++/toml.h>

#include "ascii.hpp"
#include "file_io.hpp"
#include "wm/api/env_settings.hpp"
#include "wm/api/private_file.hpp"
#include "wm/core/error.hpp"
#include "wm/core/utf8.hpp"

namespace wm::api {

namespace {

std::string position_text(const toml::source_region& where) {
    return " at line " + std::to_string(where.begin.line) + " column " + std::to_string(where.begin.column);
}

std::string type_error(std::string_view key, std::string_view expected, const toml::node& node) {
    return "invalid type for `" + std::string(key) + "`: expected " + std::string(expected) +
           position_text(node.source());
}

// Reads the configuration's records out of a parsed document; throws the
// reader's message as a plain error.
Config read_config(const toml::table& root) {
    Config config;
    if (const toml::node* current = root.get("current")) {
        if (!current->is_string()) throw Error(type_error("current", "a string", *current));
        config.current = current->as_string()->get();
    }
    const toml::node* contexts = root.get("contexts");
    if (contexts == nullptr) return config;
    if (!contexts->is_table()) throw Error(type_error("contexts", "a table", *contexts));
    for (const auto& [key, node] : *contexts->as_table()) {
        const std::string name(key.str());
        const std::string where = "contexts." + name;
        if (!node.is_table()) throw Error(type_error(where, "a table", node));
        const toml::table& table = *node.as_table();
        auto text = [&](const char* field, bool required) -> std::optional<std::string> {
            const toml::node* value = table.get(field);
            if (value == nullptr) {
                if (required) {
                    throw Error("missing field `" + std::string(field) + "` in `" + where + "`" +
                                position_text(table.source()));
                }
                return std::nullopt;
            }
            if (!value->is_string()) throw Error(type_error(where + "." + field, "a string", *value));
            return value->as_string()->get();
        };
        Ctx ctx;
        ctx.server = *text("server", true);
        ctx.token = *text("token", true);
        if (auto ca = text("ca_cert", false)) ctx.ca_cert = std::filesystem::path(*ca);
        config.contexts.emplace(name, std::move(ctx));
    }
    return config;
}

void append_toml_string(std::string& out, std::string_view text) {
    if (!utf8::is_valid(text)) throw Error("the configuration holds text that is not valid UTF-8");
    static const char* hex = "0123456789ABCDEF";
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void append_toml_key(std::string& out, std::string_view key) {
    bool bare = !key.empty();
    for (char c : key) {
        bare = bare && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_');
    }
    if (bare) {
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
    try {
        toml::table root = toml::parse(text, path.string());
        return read_config(root);
    } catch (const toml::parse_error& error) {
        std::string text(error.description());
        if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
        throw Error(text + position_text(error.source())).wrap(reading);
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
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec) throw Error(ec.message());
    }
    write_private_file(path, to_toml(), 0600);
}

void Config::set_context(const std::string& name, Ctx ctx) {
    contexts[name] = std::move(ctx);
    current = name;
}

std::string default_context_name(std::string_view server) {
    const std::string text(server);
    CURLU* url = curl_url();
    if (url == nullptr) return text;
    std::string result = text;
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* host = nullptr;
        if (curl_url_get(url, CURLUPART_HOST, &host, CURLU_PUNYCODE) == CURLUE_OK && host != nullptr && *host != '\0') {
            result = host;
            for (char& c : result) c = detail::ascii_lower(c);
        }
        curl_free(host);
    }
    curl_url_cleanup(url);
    return result;
}

ResolvedContext resolve_context(const Config& config, const std::optional<std::string>& context_name,
                                const ContextOverrides& overrides) {
    const Ctx* ctx = nullptr;
    if (context_name) {
        auto it = config.contexts.find(*context_name);
        if (it == config.contexts.end()) throw Error("no context " + *context_name);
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

}  // namespace wm::api
