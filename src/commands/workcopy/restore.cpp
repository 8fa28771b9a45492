// `wendlectl restore --revision N PATHS`: each file as it was at revision N,
// or removed when N does not have it. Only working files change; the base
// tree and base.json stay as they are, so a restored file still shows in
// `status` when it differs from its base.

#include <cctype>
#include <limits>

#include "wm/api/json_calls.hpp"
#include "wm/api/request.hpp"
#include "wm/api/retry.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/visible_text.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {

namespace {

constexpr ArgKey<std::int64_t> kRevision{"revision"};
constexpr ArgKey<std::vector<std::string>> kPaths{"paths"};

void restore_grammar(cli::Command& cmd) {
    cmd.arg(kRevision.arg()
                .long_name("revision")
                .value_name("REVISION")
                .required()
                .int_range(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max())
                .allow_negative_numbers()
                .help("Revision to take the content from"));
    cmd.arg(kPaths.arg()
                .value_name("PATHS")
                .path_value()
                .action(cli::ArgAction::Append)
                .help("Files to restore"));
}

// The working-copy path of every PATH, in order. Only spec files are
// restored: base.json, the base tree, other files and directories are never
// written or removed, whatever the server answers.
std::vector<std::string> spec_paths_of(const WorkingCopy& wc, const output::OutputContext& ctx,
                                       const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        std::string rel = wc.relative_path(ctx.cwd, path).or_throw();
        if (!spec::is_valid_spec_path(rel)) throw Error(path + " is not a spec file path");
        out.push_back(std::move(rel));
    }
    return out;
}

// Whether the answer declares itself an HTML page ("text/html", any case,
// parameters after ";" ignored).
bool is_html(const api::ApiResponse& answer) {
    std::string_view media = answer.header("content-type").value_or("");
    media = media.substr(0, media.find(';'));
    while (!media.empty() && media.back() == ' ') media.remove_suffix(1);
    constexpr std::string_view kHtml = "text/html";
    if (media.size() != kHtml.size()) return false;
    for (std::size_t i = 0; i < media.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(media[i])) != kHtml[i]) return false;
    }
    return true;
}

// The file's text at the revision, or nothing when the revision does not
// have it.
std::optional<std::string> content_at(const Call& call, std::int64_t revision, const std::string& rel) {
    const std::string revision_path = "/api/v1/spec/revisions/" + std::to_string(revision);
    auto request = [&] {
        return api::ApiRequest(api::ApiMethod::GET, api::path_with_query(revision_path + "/files", {{"path", rel}}))
            .with_header_str("accept", "application/toml");
    };
    api::ApiClient& client = api_client(call);
    const api::ApiResponse answer = api::send_with_retry(client, request(), call.interrupt());
    if (answer.status == 200) {
        const std::string what = "the server's answer for " + rel + " at r" + std::to_string(revision);
        // A sign-in or proxy page must not replace the file.
        if (is_html(answer)) throw Error(what + " is an HTML page, not the file");
        if (!utf8::is_valid(answer.body)) throw Error(what + " is not UTF-8 text");
        return answer.body;
    }
    if (answer.status == 404) {
        // The file or the revision is missing; asked again for every such path.
        if (!call.get_json_optional(revision_path))
            throw Error("revision " + std::to_string(revision) + " does not exist");
        return std::nullopt;
    }
    // Sent once more so that the server's problem answer becomes the error.
    api::send_checked(client, request(), call.interrupt());
    throw http_status_error(answer.status);
}

int run_restore(Call& call) {
    const output::OutputContext& ctx = call.out();
    const std::int64_t revision = call.arg(kRevision);
    const WorkingCopy wc = WorkingCopy::open(ctx.cwd).or_throw();
    const std::vector<std::string> paths = spec_paths_of(wc, ctx, call.arg(kPaths));

    Json items = Json::array();
    for (const std::string& rel : paths) {
        const std::optional<std::string> content = content_at(call, revision, rel);
        wc.apply_file(rel, content).or_throw();
        Json item = Json::object();
        item["deleted"] = !content;
        item["path"] = rel;
        item["revision"] = revision;
        items.push_back(std::move(item));
        if (!ctx.json) {
            ctx.println(output::visible_text((content ? "restored " : "removed (absent at) ") + rel + " from r" +
                                             std::to_string(revision)));
        }
    }
    if (ctx.json) {
        Json result = Json::object();
        result["items"] = std::move(items);
        ctx.print_json(result);
    }
    return kExitSuccess;
}

}  // namespace

Family restore_family() {
    static constexpr CommandRow kRows[] = {
        {"restore", "Write the files' content at revision N into the working copy", CommandEffect::LocalStage,
         &restore_grammar, &run_restore},
    };
    return kRows;
}

}  // namespace wm::commands
