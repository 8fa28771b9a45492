// `agent diagnostics download`: finds the request in the agent's diagnostics
// list, downloads its bundle and saves it. The server records a download as a
// secret delivery, so the file is written private (mode 0600) through a
// temporary file: a failed download or write leaves the old file or none.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "agent/agent_args.hpp"
#include "agent/agent_frame.hpp"
#include "wm/api/json_calls.hpp"
#include "wm/api/private_file.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/helpers.hpp"
#include "wm/core/error.hpp"
#include "wm/output/fleet_printers.hpp"

namespace wm::commands {

namespace {

constexpr std::string_view kDefaultBundleName = "elastic-agent-diagnostics.zip";

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
}

// The first row of the list whose "action_id" is exactly `action`.
const Json* find_request(const Json& list, std::string_view action) {
    const Json* items = json::array_member(list, "items");
    if (items == nullptr) return nullptr;
    auto row = std::find_if(items->begin(), items->end(), [&](const Json& item) {
        return json::string_member(item, "action_id") == std::optional<std::string_view>(action);
    });
    return row == items->end() ? nullptr : &*row;
}

// A --out that cannot take the file fails before anything is asked for: the
// server records every download of a bundle, even one that is not saved.
void check_out_path(const std::filesystem::path& file, const std::string& shown) {
    std::error_code ec;
    std::filesystem::path parent = file.parent_path();
    if (parent.empty()) parent = ".";
    std::errc problem{};
    if (std::filesystem::is_directory(file, ec)) {
        problem = std::errc::is_a_directory;
    } else if (!std::filesystem::is_directory(parent, ec)) {
        problem = std::errc::no_such_file_or_directory;
    } else {
        return;
    }
    throw Error(std::make_error_code(problem).message()).wrap("writing " + shown);
}

}  // namespace

std::string bundle_file_name(const std::optional<std::string_view>& server_name) {
    if (server_name && is_plain_file_name(*server_name)) return std::string(*server_name);
    return std::string(kDefaultBundleName);
}

int run_diagnostics_download(Call& call) {
    const AgentDiagnosticsCommand::Download download = agent_args::read_diagnostics_download(call.args());
    const std::filesystem::path& cwd = call.out().cwd;
    if (download.out) check_out_path(cwd / *download.out, absolute_path_text(cwd, download.out).value_or(""));
    ResolvedAgent agent = resolve_elastic_agent(call, download.host);
    const Json list = call.get_json(agent.path + "/diagnostics");
    const Json* request = find_request(list, download.action);
    if (request == nullptr) throw Error::usage("no diagnostics request " + download.action + " on " + download.host);

    // Asked for whatever the row's state: the server refuses a bundle that is not ready.
    const std::string bundle = api::api_get_bytes(
        api_client(call), agent.path + "/diagnostics/" + api::encode_path_segment(download.action) + "/bundle",
        call.interrupt());

    const std::filesystem::path target =
        download.out ? *download.out : std::filesystem::path(bundle_file_name(json::string_member(*request, "file_name")));
    const std::filesystem::path file = cwd / target;
    const std::string shown = absolute_path_text(cwd, target).value_or(file.string());
    try {
        // --out is the user's path: its directories are not made.
        api::write_private_file(file, bundle, 0600, api::ParentDirs::MustExist);
    } catch (const Error& e) {
        throw e.wrap("writing " + shown);
    }

    Json written = Json::object();
    written["file"] = shown;
    written["size"] = bundle.size();
    output::print_agent_diagnostics_written(call.out(), written);
    return kExitSuccess;
}

}  // namespace wm::commands
