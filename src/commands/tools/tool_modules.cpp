#include "wm/commands/tool_modules.hpp"

#include <system_error>

#include "tools/cache_files.hpp"
#include "wm/api/http_client.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/api/retry.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/visible_text.hpp"
#include "wm/plugins/host.hpp"

namespace wm::commands {

namespace {

namespace fs = std::filesystem;

// A sidecar holds 64 hexadecimal digits and a line feed; anything much larger
// is not one.
constexpr std::uint64_t kMaxSidecarBytes = 4096;

bool is_digest_text(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string sha256_text(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return plugins::ModuleId::of(std::span<const std::uint8_t>(data, bytes.size())).text();
}

// The module named by the sidecar, when the sidecar is a cache entry.
struct CacheEntry {
    std::string digest;
    fs::path module;
};

std::optional<CacheEntry> find_cache_entry(const fs::path& folder, const fs::path& sidecar) {
    Expected<std::optional<std::string>> text = tools::read_cache_file(sidecar, kMaxSidecarBytes);
    if (!text || !text->has_value()) return std::nullopt;
    const std::string_view digest = unicode::trim(**text);
    // Only a digest can name a file of the folder; any other text is no entry.
    if (!is_digest_text(digest)) return std::nullopt;
    CacheEntry entry{std::string(digest), folder / (std::string(digest) + ".wasm")};
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(entry.module, ec))) return std::nullopt;
    return entry;
}

// The cached module's bytes when they still have the entry's digest; nothing
// when they do not. A read failure is the command error.
std::optional<std::string> read_verified_module(const CacheEntry& entry, std::uint64_t max_bytes) {
    Expected<std::optional<std::string>> bytes = tools::read_cache_file(entry.module, max_bytes);
    if (!bytes) throw std::move(bytes).error().wrap("reading " + entry.module.string());
    if (!bytes->has_value() || sha256_text(**bytes) != entry.digest) return std::nullopt;
    return std::move(**bytes);
}

// Stores a downloaded module under its digest, then points the sidecar at it.
std::string store_module(const fs::path& folder, const fs::path& sidecar, std::string body, std::string_view version,
                         std::string_view name, std::uint64_t max_bytes) {
    if (body.size() > max_bytes) {
        throw Error("module " + std::string(name) + " " + std::string(version) + ": larger than " +
                    std::to_string(max_bytes) + " bytes");
    }
    // A page of a proxy or a portal answered with 200 is no module; kept, it
    // would take the place of the good module that the sidecar names.
    if (!body.starts_with(std::string_view("\0asm", 4))) {
        throw Error("module " + std::string(name) + " " + std::string(version) +
                    ": the server's answer is not a WebAssembly module");
    }
    const std::string digest = sha256_text(body);
    tools::replace_cache_file(folder, digest + ".wasm", body).or_throw();
    tools::replace_cache_file(folder, sidecar.filename().native(), digest + "\n").or_throw();
    return body;
}

}  // namespace

fs::path tool_module_folder(const fs::path& cache_dir) { return cache_dir / "wasm"; }

fs::path compiled_module_folder(const fs::path& cache_dir) { return tool_module_folder(cache_dir) / "compiled"; }

std::string tool_module_sidecar_name(AgentKind kind, std::string_view version, std::string_view name) {
    std::string safe_version(version);
    for (char& c : safe_version) {
        if (c == '/' || c == '\\') c = '_';
    }
    return std::string(agent_kind_name(kind)) + "-" + safe_version + "-" + std::string(name) + ".sha256";
}

std::string tool_module_path(AgentKind kind, std::string_view version, std::string_view name) {
    return "/api/v1/catalog/" + std::string(agent_kind_name(kind)) + "/" + api::encode_path_segment(version) +
           "/wasm/" + api::encode_path_segment(name);
}

Expected<void> ensure_directory(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return Error(io_error_text(ec));
    return {};
}

fs::path prepare_compiled_module_folder(const fs::path& cache_dir) {
    fs::path dir = compiled_module_folder(cache_dir);
    plugins::create_cache_directory(dir).or_throw();
    return dir;
}

std::string fetch_tool_module(const Call& call, AgentKind kind, std::string_view version,
                              std::string_view name, std::uint64_t max_bytes) {
    const output::OutputContext& ctx = call.out();
    const fs::path folder = tool_module_folder(ctx.cache_dir);
    ensure_directory(folder).or_throw();
    const fs::path sidecar = folder / tool_module_sidecar_name(kind, version, name);
    const std::optional<CacheEntry> entry = find_cache_entry(folder, sidecar);

    const std::string path = tool_module_path(kind, version, name);
    api::ApiClient& client = api_client(call);
    Interrupt& interrupt = call.interrupt();
    // The download without an entity tag, refused answers as errors.
    auto download = [&] { return api::send_checked(client, api::ApiRequest(api::ApiMethod::GET, path), interrupt); };

    api::ApiRequest request(api::ApiMethod::GET, path);
    if (entry) request = std::move(request).with_header("if-none-match", "\"" + entry->digest + "\"");

    api::ApiResponse answer;
    try {
        answer = api::send_with_retry(client, std::move(request), interrupt);
    } catch (const Error& failure) {
        if (!entry) throw;
        std::optional<std::string> cached = read_verified_module(*entry, max_bytes);
        if (!cached) {
            throw Error("offline (" + failure.message() + "); the cached module " + entry->module.string() +
                        " is damaged, connect to the server to download it again");
        }
        ctx.eprintln(output::visible_text("offline (" + failure.message() + "); using the cached module"));
        return std::move(*cached);
    }

    if (answer.status == 304) {
        if (entry) {
            if (std::optional<std::string> cached = read_verified_module(*entry, max_bytes)) return std::move(*cached);
        }
        answer = download();
    } else if (!answer.is_success()) {
        // Asked again without the tag: a refusal becomes the server's error.
        answer = download();
    }
    return store_module(folder, sidecar, std::move(answer.body), version, name, max_bytes);
}

std::optional<VersionCount> parse_version_count_row(const Json& row) {
    const Json* key = json::member(row, "key");
    std::optional<std::string_view> version = key == nullptr ? std::nullopt : json::string_member(*key, "version");
    if (!version || version->empty()) return std::nullopt;
    return VersionCount{json::i64_member(row, "count").value_or(0), std::string(*version)};
}

VersionCount fold_most_common_version(VersionCount best, VersionCount next) {
    if (next.count > best.count || (next.count == best.count && next.version >= best.version)) return next;
    return best;
}

std::optional<std::string> most_common_version(const Json& summary) {
    const Json* groups = json::array_member(summary, "groups");
    if (groups == nullptr) return std::nullopt;
    std::optional<VersionCount> best;
    for (const Json& row : *groups) {
        std::optional<VersionCount> next = parse_version_count_row(row);
        if (!next) continue;
        best = best ? fold_most_common_version(std::move(*best), std::move(*next)) : std::move(*next);
    }
    if (!best) return std::nullopt;
    return std::move(best->version);
}

std::string default_agent_version(const Call& call, AgentKind kind) {
    const std::string kind_name(agent_kind_name(kind));
    const Json summary = call.get_json("/api/v1/agents/summary?kind=" + kind_name + "&group_by=version");
    std::optional<std::string> version = most_common_version(summary);
    if (!version) throw no_agents_for_version_error(kind_name);
    return std::move(*version);
}

std::string tool_version(const Call& call, AgentKind kind, const std::optional<std::string>& given) {
    if (!given) return default_agent_version(call, kind);
    path_segment_arg(*given, "version");
    return *given;
}

}  // namespace wm::commands
