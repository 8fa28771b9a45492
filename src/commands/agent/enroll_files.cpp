#include "agent/enroll_files.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "wm/api/private_file.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/helpers.hpp"
#include "wm/core/decimal.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands::enroll {

namespace fs = std::filesystem;

namespace {

// The fields of one /etc/group line, split at ":".
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        std::size_t colon = line.find(':', start);
        fields.push_back(line.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) return fields;
        start = colon + 1;
    }
}

}  // namespace

std::optional<std::uint32_t> agent_group_id(const fs::path& root, std::string_view name) {
    auto text = read_file_bytes(root / "etc/group");
    if (!text) return std::nullopt;
    std::string_view rest = *text;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto fields = fields_of(line);
        if (fields.size() < 3 || fields[0] != name) continue;
        if (auto id = read_u32_decimal(fields[2])) return id;
    }
    return std::nullopt;
}

std::optional<AgentGroup> find_agent_group(const fs::path& root, std::string_view name) {
    auto id = agent_group_id(root, name);
    if (!id) return std::nullopt;
    return AgentGroup{std::string(name), *id};
}

void write_enrollment_file(const output::OutputContext& ctx, const fs::path& path, std::string_view text,
                           unsigned mode, const std::optional<AgentGroup>& group) {
    const std::string shown = display_path(path);
    try {
        if (!group) {
            api::write_private_file(path, text, mode);
            return;
        }
        if (auto refused = api::write_private_file_for_group(path, text, mode, group->id)) {
            ctx.eprintln("note: " + output::visible_text(shown) + ": could not give it to group " +
                         output::visible_text(group->name) + ": " + *refused);
        }
    } catch (const Error& failure) {
        throw writing_file_error(shown, failure.full_text());
    }
}

fs::path root_directory(const output::OutputContext& ctx, const fs::path& root) { return ctx.cwd / root; }

fs::path path_under_root(const fs::path& root_dir, std::string_view named) {
    while (!named.empty() && named.front() == '/') named.remove_prefix(1);
    return root_dir / fs::path(named);
}

fs::path file_under_root(const fs::path& root_dir, std::string_view named) {
    const fs::path target = path_under_root(root_dir, named);
    std::error_code ec;
    if (fs::canonical(root_dir, ec) == fs::path("/") && !ec) return target;
    fs::path walked = root_dir;
    for (const fs::path& part : target.lexically_relative(root_dir)) {
        walked /= part;
        struct stat st {};
        if (::lstat(walked.c_str(), &st) != 0) break;  // the rest does not exist yet
        if (S_ISLNK(st.st_mode)) {
            throw Error(display_path(walked) + ": is a symbolic link inside " + display_path(root_dir) +
                        "; not followed");
        }
    }
    return target;
}

std::string read_file_to_edit(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return std::string();
    auto text = read_file_bytes(path);
    if (!text) throw std::move(text).error().wrap(display_path(path));
    return std::move(*text);
}

void write_plain_file(const fs::path& path, std::string_view text, bool make_parents) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // On this machine's own root a linked file is edited where it lives
        // (images never get here: their links are refused).
        std::error_code ec;
        const fs::path real = fs::canonical(path, ec);
        if (ec) throw Error(io_error_text(ec));
        write_plain_file(real, text, false);
        return;
    }
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        api::replace_file_keeping_access(path, text);
        return;
    }
    api::write_private_file(path, text, 0644, make_parents ? api::ParentDirs::Create : api::ParentDirs::MustExist);
}

std::vector<fs::path> copy_identity_files(const output::OutputContext& ctx, const std::vector<IdentityCopy>& copies,
                                          const fs::path& root_dir, const std::optional<AgentGroup>& group) {
    std::vector<fs::path> written;
    for (const IdentityCopy& copy : copies) {
        const fs::path source = ctx.cwd / copy.source;
        const fs::path destination = file_under_root(root_dir, copy.target);
        std::error_code source_ec, destination_ec;
        const fs::path source_real = fs::canonical(source, source_ec);
        const fs::path destination_real = fs::canonical(destination, destination_ec);
        if (!source_ec && !destination_ec && source_real == destination_real) {
            written.push_back(destination);
            continue;
        }
        auto text = read_file_bytes(source);
        if (!text) throw std::move(text).error().wrap(display_path(source));
        if (!utf8::is_valid(*text)) {
            throw Error(display_path(source) + ": stream did not contain valid UTF-8 (a PEM file is expected)");
        }
        write_enrollment_file(ctx, destination, *text, kIdentityFileMode, group);
        written.push_back(destination);
    }
    return written;
}

std::string shown_path(const output::OutputContext& ctx, const fs::path& path) {
    return absolute_path_text(ctx.cwd, path).value_or(display_path(path));
}

std::string required_bootstrap(const Json& reply) {
    auto bootstrap = json::string_member(reply, "bootstrap");
    if (!bootstrap) throw enrollment_response_missing_error("bootstrap");
    return std::string(*bootstrap);
}

std::string report_line(std::string_view host, const Json& reply, const std::vector<std::string>& paths) {
    std::string line = "enrolled " + output::visible_text(host) + " as " +
                       output::visible_text(json::string_member(reply, "instance_id").value_or(""));
    if (json::bool_member(reply, "pending_approval") == std::optional<bool>(true)) line += " (pending approval)";
    line += "; wrote ";
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0) line += ", ";
        output::append_visible_text(line, paths[i]);
    }
    return line;
}

Json redacted_reply(const Json& reply) {
    Json copy = reply;
    if (!copy.is_object()) return copy;
    for (const char* key : {"token", "env", "environment", "bootstrap", "settings_block"}) {
        auto member = copy.find(key);
        if (member != copy.end() && member->is_string()) *member = "(redacted)";
    }
    return copy;
}

void print_enrollment_result(const output::OutputContext& ctx, const Json& reply, std::string_view line) {
    if (ctx.json) {
        ctx.print_json(redacted_reply(reply));
    } else {
        ctx.println(line);
    }
}

}  // namespace wm::commands::enroll
