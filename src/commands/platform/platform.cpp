// `wendlectl platform`: tenants, signed catalog bundles and the platform
// audit, for platform administrators. Tenants are named by slug or id; the
// messages repeat them as typed, the paths carry the resolved ids encoded.

#include "wm/commands/platform.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "wm/api/json_calls.hpp"
#include "wm/api/request.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/helpers.hpp"
#include "wm/commands/lookups.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/error.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/output/admin_printers.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/table.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::commands {

namespace {

constexpr std::string_view kTenants = "/api/v1/platform/tenants";

constexpr ArgKey<std::string> kTenant{"tenant"};
constexpr ArgKey<std::filesystem::path> kFile{"file"};
constexpr ArgKey<std::optional<std::string>> kTenantOption{"tenant"};
constexpr ArgKey<std::optional<std::string>> kAction{"action"};

cli::Arg tenant_arg() { return kTenant.arg().value_name("TENANT").required(); }
cli::Arg file_arg() { return kFile.arg().value_name("FILE").required(); }
void tenant_grammar(cli::Command& cmd) { cmd.arg(tenant_arg()); }
void update_grammar(cli::Command& cmd) {
    cmd.arg(tenant_arg());
    cmd.arg(file_arg());
}
void import_grammar(cli::Command& cmd) { cmd.arg(file_arg()); }
void audit_grammar(cli::Command& cmd) {
    cmd.arg(kTenantOption.arg().long_name("tenant").value_name("TENANT"));
    cmd.arg(kAction.arg().long_name("action").value_name("ACTION"));
}

std::string tenant_path(const Call& call, std::string_view tenant) {
    return std::string(kTenants) + "/" +
           object_segment(resolve_platform_tenant_id(call, tenant), "tenant id", SegmentSource::Server);
}

int run_list(Call& call) {
    call.print_listing(kTenants, output::platform_tenant_listing());
    return kExitSuccess;
}

int run_show(Call& call) {
    output::print_object_fields(call.out(), call.get_json(tenant_path(call, call.arg(kTenant))));
    return kExitSuccess;
}

int run_update(Call& call) {
    const std::string tenant = call.arg(kTenant);
    // The tenant first: an unknown one is reported before the file is opened.
    const std::string path = tenant_path(call, tenant);
    const Json patch = read_json_file(call.out().cwd / call.arg(kFile));
    output::print_done(call.out(), call.patch_json(path, patch), "updated tenant " + tenant);
    return kExitSuccess;
}

int run_delete(Call& call) {
    const std::string tenant = call.arg(kTenant);
    const Json answer = call.delete_json(tenant_path(call, tenant));
    output::print_done(call.out(), answer, "deleting tenant " + tenant);
    return kExitSuccess;
}

// Posts the bundle as bytes; a 202 naming an operation is waited for unless
// --no-wait. An operation that ends "failed" is exit 3, never "imported".
int run_import(Call& call) {
    const std::filesystem::path path = call.out().cwd / call.arg(kFile);
    Expected<std::string> bytes = read_file_bytes(path);
    if (!bytes) throw io_error_at_path(path.string(), bytes.error().message());
    api::ApiRequest request(api::ApiMethod::POST, "/api/v1/platform/catalog/bundles");
    request.body = std::move(bytes).value();
    request = std::move(request).with_header_str("content-type", "application/octet-stream");
    const api::ApiResponse response = api::send_checked(api_client(call), std::move(request), call.interrupt());
    Json answer = json_or_null(response.body);
    const bool names_operation = answer.is_object() && json::string_member(answer, "id").has_value();
    if (response.status == 202 && !call.out().no_wait && names_operation) {
        answer = call.wait_for_operation(answer);
        if (json::string_member(answer, "state") == "failed") {
            if (call.out().json) {
                call.out().print_json(answer);
            } else {
                call.out().eprintln("catalog import " + output::visible_text(path.string()) + " failed: " +
                                    output::visible_text(output::json_field_text(answer, "error")));
            }
            return kExitConflict;
        }
    }
    output::print_done(call.out(), answer, "imported " + path.string());
    return kExitSuccess;
}

int run_audit(Call& call) {
    std::optional<std::string> tenant_id;
    if (const std::optional<std::string> tenant = call.arg(kTenantOption)) {
        tenant_id = resolve_platform_tenant_id(call, *tenant);
    }
    const std::string path =
        api::path_with_query("/api/v1/platform/audit/events", {{"tenant_id", tenant_id}, {"action", call.arg(kAction)}});
    call.print_listing(path, output::audit_events_listing());
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

std::string resolve_platform_tenant_id(const Call& call, std::string_view tenant) {
    if (is_uuid_text(tenant)) return std::string(tenant);
    const Json found = call.list_all(api::path_with_query(kTenants, {{"q", std::string(tenant)}}));
    if (const Json* items = json::array_member(found, "items")) {
        for (const Json& item : *items) {
            if (json::string_member(item, "slug") != tenant) continue;
            if (auto id = json::string_member(item, "id")) return std::string(*id);
            break;
        }
    }
    throw message_error("no tenant " + std::string(tenant));
}

Family platform_family() {
    static constexpr CommandRow kRows[] = {
        group("platform", "Platform administration (platform admins)"),
        group("platform tenant", "Tenants"),
        {"platform tenant list", "Tenants", RemoteRead, nullptr, &run_list},
        {"platform tenant show", "A tenant", RemoteRead, &tenant_grammar, &run_show},
        {"platform tenant update", "Update a tenant (JSON patch body from a file)", RemoteWrite, &update_grammar,
         &run_update},
        {"platform tenant delete", "Delete a tenant", RemoteWrite, &tenant_grammar, &run_delete},
        group("platform catalog", "Catalog bundles"),
        {"platform catalog import", "Import a signed catalog bundle", RemoteWrite, &import_grammar, &run_import},
        {"platform audit", "Platform audit events", RemoteRead, &audit_grammar, &run_audit},
    };
    return kRows;
}

void PlatformCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, platform_family()); }

void PlatformTenantCommand::augment_subcommands(cli::Command& cmd) {
    add_family(cmd, subfamily(platform_family(), "platform tenant"));
}

void PlatformCatalogCommand::augment_subcommands(cli::Command& cmd) {
    add_family(cmd, subfamily(platform_family(), "platform catalog"));
}

PlatformCommand PlatformCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "tenant") return {PlatformTenantCommand::from_arg_matches(sub)};
    if (*name == "catalog") return {PlatformCatalogCommand::from_arg_matches(sub)};
    if (*name == "audit") return {Audit{kTenantOption.read(sub), kAction.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

PlatformTenantCommand PlatformTenantCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "show") return {Show{kTenant.read(sub)}};
    if (*name == "update") return {Update{kTenant.read(sub), kFile.read(sub)}};
    if (*name == "delete") return {Delete{kTenant.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

PlatformCatalogCommand PlatformCatalogCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    if (*name == "import") return {Import{kFile.read(*matches.subcommand_matches())}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
