// `wendlectl validate`, `render`, `explain` and `impact`: each posts the
// preview source with its own members once to /api/v1/preview/ and prints the
// answer. Everything local (the working copy, the PATHS) is checked before the
// first request.

#include <filesystem>
#include <set>

#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/commands/preview.hpp"
#include "wm/commands/validate.hpp"
#include "wm/commands/working_copy.hpp"
#include "wm/core/diagnostic.hpp"
#include "wm/core/json.hpp"
#include "wm/output/fleet_printers.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/preview_printers.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace {

namespace fs = std::filesystem;

constexpr ArgKey<std::string> kHost{"host"};
constexpr ArgKey<std::string> kKey{"key"};
constexpr ArgKey<std::optional<AgentKind>> kKind{"kind"};
constexpr ArgKey<std::optional<std::string>> kVersion{"version"};
constexpr ArgKey<bool> kBase{"base"};
constexpr ArgKey<std::vector<std::string>> kBy{"by"};

// The working-copy paths of PATHS, each of which must name a file or a
// directory of the working copy. Empty without PATHS (no filter).
std::set<std::string> validate_filter(const output::OutputContext& ctx, const std::vector<std::string>& paths) {
    const std::optional<WorkingCopy> wc = WorkingCopy::discover(ctx.cwd).or_throw();
    if (!wc) {
        if (!paths.empty()) throw message_error("paths need a working copy");
        return {};
    }
    std::set<std::string> filter;
    for (const std::string& path : paths) filter.insert(wc->relative_path(ctx.cwd, path).or_throw());
    for (const std::string& path : filter) {
        std::error_code ec;
        if (!fs::exists(wc->root / path, ec)) throw Error(path + " does not exist in the working copy");
    }
    return filter;
}

int run_validate(Call& call) {
    const output::OutputContext& ctx = call.out();
    const ValidateArgs args = ValidateArgs::from_arg_matches(call.args());
    Json body = build_preview_source(ctx, false).or_throw();
    const std::set<std::string> filter = validate_filter(ctx, args.paths);

    body["levels"] = Json::array({"syntax", "spec", "schema"});
    const Json reply = call.post_json("/api/v1/preview/validate", body);
    const bool ok = json::bool_member(reply, "ok") == true;
    output::FileFilter shown;
    if (!filter.empty()) shown = [&filter](std::string_view file) { return path_matches_filters(file, filter); };
    output::print_validate_report(ctx, reply, shown, ok);
    return ok ? kExitSuccess : kExitConflict;
}

void render_grammar(cli::Command& cmd) {
    cmd.arg(kHost.arg().value_name("HOST").required());
    cmd.arg(value_enum<AgentKind>(kKind.arg())
                .long_name("kind")
                .value_name("KIND")
                .help("Agent kind (default: the host's only agent)"));
    cmd.arg(kVersion.arg()
                .long_name("version")
                .value_name("VERSION")
                .allow_hyphen_values()
                .help("Render for a hypothetical agent of this version"));
    cmd.arg(kBase.arg().long_name("base").action(cli::ArgAction::SetTrue).help(
        "Preview the base alone, without the overlay"));
}

int run_render(Call& call) {
    const output::OutputContext& ctx = call.out();
    Json body = build_preview_source(ctx, call.arg(kBase)).or_throw();
    body["target"] = resolve_preview_target(call, call.arg(kHost), call.arg(kKind), call.arg(kVersion));
    const Json reply = call.post_json("/api/v1/preview/render", body);

    const Json* listed = json::member(reply, "diagnostics");
    const std::vector<Diagnostic> diagnostics = diagnostics_from_json(listed != nullptr ? *listed : Json());
    const Json* artifact = json::member(reply, "artifact_hash");
    const bool has_artifact = artifact != nullptr && !artifact->is_null();
    bool failed = false;
    for (const Diagnostic& d : diagnostics) failed = failed || (d.severity == Severity::Error && !has_artifact);

    // The configuration alone on standard output, so that it can be
    // redirected into a file unchanged; the findings on standard error.
    output::print_agent_config(ctx, reply);
    if (!ctx.json) {
        for (const Diagnostic& d : diagnostics) ctx.eprintln(output::visible_text(format_diagnostic(d)));
    }
    return failed ? kExitConflict : kExitSuccess;
}

void explain_grammar(cli::Command& cmd) {
    cmd.arg(kHost.arg().value_name("HOST").required());
    cmd.arg(kKey.arg()
                .value_name("KEY")
                .required()
                .help("Instance key, optionally with an option path: inputs.cpu.options.percpu"));
    cmd.arg(value_enum<AgentKind>(kKind.arg()).long_name("kind").value_name("KIND"));
    cmd.arg(kBase.arg().long_name("base").action(cli::ArgAction::SetTrue).help(
        "Explain the base alone, without the overlay"));
}

int run_explain(Call& call) {
    const output::OutputContext& ctx = call.out();
    Json body = build_preview_source(ctx, call.arg(kBase)).or_throw();
    body["target"] = resolve_preview_target(call, call.arg(kHost), call.arg(kKind), std::nullopt);
    body["path"] = call.arg(kKey);
    output::print_explain_report(ctx, call.post_json("/api/v1/preview/explain", body));
    return kExitSuccess;
}

void impact_grammar(cli::Command& cmd) {
    cmd.arg(kBy.arg()
                .long_name("by")
                .value_name("BY")
                .action(cli::ArgAction::Append)
                .value_delimiter(',')
                .help("Group by these keys, e.g. owner,stage,version"));
}

int run_impact(Call& call) {
    const output::OutputContext& ctx = call.out();
    const std::vector<std::string> by = call.arg(kBy);
    Json body = build_preview_source(ctx, false).or_throw();
    if (!by.empty()) {
        std::string joined;
        for (const std::string& key : by) joined += (joined.empty() ? "" : ",") + key;
        body["group_by"] = joined;
    }
    output::print_impact_report(ctx, call.post_json("/api/v1/preview/impact", body), by);
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;

}  // namespace

Family validate_family() {
    static constexpr CommandRow kRows[] = {
        {"validate", "L0\u2013L2 diagnostics of the base plus the overlay", RemoteRead, &ValidateArgs::augment_args,
         &run_validate},
    };
    return kRows;
}

Family render_family() {
    static constexpr CommandRow kRows[] = {
        {"render", "Render the config of a host's agent", RemoteRead, &render_grammar, &run_render},
    };
    return kRows;
}

Family explain_family() {
    static constexpr CommandRow kRows[] = {
        {"explain", "Provenance of an instance or option", RemoteRead, &explain_grammar, &run_explain},
    };
    return kRows;
}

Family impact_family() {
    static constexpr CommandRow kRows[] = {
        {"impact", "The impact set and the approval requirements that would apply", RemoteRead, &impact_grammar,
         &run_impact},
    };
    return kRows;
}

}  // namespace wm::commands
