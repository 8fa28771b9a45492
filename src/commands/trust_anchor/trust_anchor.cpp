// `wendlectl trust-anchor`: list, add from a PEM file, and delete the
// certificate authorities the server trusts.

#include "wm/commands/trust_anchor.hpp"

#include <string>
#include <string_view>

#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/families.hpp"
#include "wm/commands/lookups.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/admin_printers.hpp"
#include "wm/output/effects.hpp"
#include "wm/output/table.hpp"

namespace wm::commands {

namespace {

constexpr std::string_view kCollection = "/api/v1/trust-anchors";

constexpr ArgKey<std::string> kName{"name"};
constexpr ArgKey<std::filesystem::path> kCaCert{"ca_cert"};
constexpr ArgKey<std::optional<std::string>> kCrlUrl{"crl_url"};
constexpr ArgKey<std::optional<std::string>> kHostMapping{"host_mapping"};
constexpr ArgKey<std::string> kId{"id"};

void create_grammar(cli::Command& cmd) {
    cmd.arg(kName.arg().value_name("NAME").required());
    cmd.arg(kCaCert.arg().long_name("ca-cert").value_name("CA_CERT").required().help("CA certificate(s), PEM"));
    cmd.arg(kCrlUrl.arg().long_name("crl-url").value_name("CRL_URL"));
    cmd.arg(kHostMapping.arg().long_name("host-mapping").value_name("HOST_MAPPING"));
}
void delete_grammar(cli::Command& cmd) { cmd.arg(kId.arg().value_name("ID").required()); }

// A PEM private-key block ("-----BEGIN PRIVATE KEY-----", "... RSA PRIVATE
// KEY-----", "... ENCRYPTED PRIVATE KEY-----").
bool holds_private_key(std::string_view text) {
    constexpr std::string_view kBegin = "-----BEGIN ";
    for (std::size_t at = text.find(kBegin); at != std::string_view::npos; at = text.find(kBegin, at + 1)) {
        const std::size_t end = text.find("-----", at + kBegin.size());
        if (end == std::string_view::npos) return false;
        std::string_view label = text.substr(at + kBegin.size(), end - at - kBegin.size());
        if (label.find('\n') != std::string_view::npos) continue;
        if (label.size() >= 11 && label.substr(label.size() - 11) == "PRIVATE KEY") return true;
    }
    return false;
}

int run_list(Call& call) {
    output::print_trust_anchor_list(call.out(), call.get_json(kCollection));
    return kExitSuccess;
}

int run_create(Call& call) {
    const std::string name = call.arg(kName);
    const std::filesystem::path path = call.out().cwd / call.arg(kCaCert);
    std::string pem = read_text_file(path);
    // A CA bundle never needs a key; one here is a mistake that would send a
    // secret to the server.
    if (holds_private_key(pem)) throw message_error(path.string() + ": holds a private key; give the CA certificate");
    const std::optional<std::string> crl_url = call.arg(kCrlUrl);
    const std::optional<std::string> host_mapping = call.arg(kHostMapping);
    Json body = Json::object();
    body["name"] = name;
    body["ca_pem"] = std::move(pem);
    body["crl_url"] = crl_url ? Json(*crl_url) : Json(nullptr);
    body["host_mapping"] = host_mapping ? Json(*host_mapping) : Json(nullptr);
    const Json reply = call.post_json(kCollection, body);
    output::print_done(call.out(), reply,
                       "created trust anchor " + name + " (" + output::json_field_text(reply, "id") + ")");
    return kExitSuccess;
}

int run_delete(Call& call) {
    const std::string id = resolve_object_id(call, kCollection, "name", call.arg(kId));
    call.delete_json(std::string(kCollection) + "/" + object_segment(id, "trust anchor id", SegmentSource::Server));
    output::print_done(call.out(), Json(), "deleted trust anchor " + id);
    return kExitSuccess;
}

constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

}  // namespace

Family trust_anchor_family() {
    static constexpr CommandRow kRows[] = {
        group("trust-anchor", "Trust anchors"),
        {"trust-anchor list", "Trust anchors", RemoteRead, nullptr, &run_list},
        {"trust-anchor create", "Add a trust anchor", RemoteWrite, &create_grammar, &run_create},
        {"trust-anchor delete", "Delete a trust anchor", RemoteWrite, &delete_grammar, &run_delete},
    };
    return kRows;
}

void TrustAnchorCommand::augment_subcommands(cli::Command& cmd) { add_family(cmd, trust_anchor_family()); }

TrustAnchorCommand TrustAnchorCommand::from_arg_matches(const cli::ArgMatches& matches) {
    const auto name = matches.subcommand_name();
    if (!name) cli::throw_missing_subcommand();
    const cli::ArgMatches& sub = *matches.subcommand_matches();
    if (*name == "list") return {List{}};
    if (*name == "create") return {Create{kName.read(sub), kCaCert.read(sub), kCrlUrl.read(sub), kHostMapping.read(sub)}};
    if (*name == "delete") return {Delete{kId.read(sub)}};
    cli::throw_unrecognized_subcommand(*name);
}

}  // namespace wm::commands
