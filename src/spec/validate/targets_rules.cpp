// The rules of a Targets document: the shape of its source (an Infoblox
// query or pushed rows through a connection, or the hosts of a selector),
// the query's fields, the set's size and removal limits, and its attributes
// with the source expressions they are taken from.

#include <algorithm>
#include <optional>
#include <string>

#include "char_classes.hpp"
#include "kind_rules.hpp"
#include "wm/core/glob.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/selector.hpp"
#include "wm/core/unicode.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/target_checks.hpp"

namespace wm::spec {

namespace {

constexpr std::uint32_t kMaxTargets = 20000;
constexpr std::uint32_t kMaxRemovedPercent = 100;

using char_classes::is_ascii_digit;

enum class SourceKind { None, Query, Push, Hosts };

SourceKind source_kind(const TargetSource& source) {
    if (source.connection && source.object && !source.hosts) return SourceKind::Query;
    if (source.connection && !source.object && !source.hosts) return SourceKind::Push;
    if (!source.connection && !source.object && source.hosts) return SourceKind::Hosts;
    return SourceKind::None;
}

bool has_query_field(const TargetSource& s) {
    return s.network_view || !s.networks.empty() || !s.network_attrs.empty() || s.name || s.dns_view;
}

// [a-z][a-z0-9_]*, 1 to 63 bytes.
bool is_column_name(std::string_view text) {
    return text.size() <= 63 && !text.empty() && text.front() >= 'a' && text.front() <= 'z' &&
           char_classes::is_lower_snake(text);
}

// 1 to 256 bytes, no control character.
bool is_view_name(std::string_view view) { return !view.empty() && view.size() <= 256 && !unicode::has_control(view); }

bool is_extattr_expression(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix) && is_extattr_name(text.substr(prefix.size()));
}

void check_query(std::string_view file, const TargetSource& source, Findings& findings) {
    auto add = [&](std::string message, std::string_view path = "spec.source") {
        add_finding(findings, file, "targets.query", std::move(message), path);
    };
    if (*source.object == WapiObject::RecordHost) {
        if (source.network_view || !source.networks.empty() || !source.network_attrs.empty()) {
            add("networkView, networks and networkAttrs are for ipv4address");
        }
        if (!source.name) {
            add("record:host takes a name pattern");
        } else if (auto glob = Glob::compile(*source.name); !glob) {
            add("name " + quoted(*source.name) + ": " + glob.error(), "spec.source.name");
        }
    } else {
        if (source.name || source.dns_view) add("name and dnsView are for record:host");
        if (source.networks.empty() == source.network_attrs.empty()) add("ipv4address takes networks or networkAttrs");
        for (const std::string& network : source.networks) {
            if (!is_ipv4_cidr(network)) {
                add(quoted(network) + " is not an IPv4 network in CIDR notation", "spec.source.networks");
            }
        }
        for (const auto& [key, value] : source.network_attrs) {
            if (!is_extattr_name(key) || value.size() > 256 || unicode::has_control(value)) {
                add("invalid extensible attribute " + quoted(key), "spec.source.networkAttrs");
            }
        }
    }
    for (const auto* view : {&source.network_view, &source.dns_view}) {
        if (*view && !is_view_name(**view)) add("invalid view " + quoted(**view));
    }
}

// Why an attribute's source expression does not fit the source, if it does not.
std::optional<std::string_view> attr_value_problem(SourceKind kind, const TargetSource& source,
                                                   std::string_view value) {
    switch (kind) {
        case SourceKind::None:
            return std::nullopt;
        case SourceKind::Hosts:
            if (value.starts_with("labels.") && check_label_key(value.substr(7))) return std::nullopt;
            return "is not labels.<label key>";
        case SourceKind::Push:
            if (is_column_name(value)) return std::nullopt;
            return "is not a column name ([a-z][a-z0-9_]*)";
        case SourceKind::Query:
            if (is_extattr_expression(value, "extattrs.")) return std::nullopt;
            if (*source.object == WapiObject::RecordHost) return "is not extattrs.<attribute>";
            if (is_extattr_expression(value, "network.extattrs.")) return std::nullopt;
            return "is not extattrs.<attribute> or network.extattrs.<attribute>";
    }
    return std::nullopt;
}

}  // namespace

bool is_extattr_name(std::string_view text) {
    if (text.empty() || text.size() > 128 || unicode::has_control(text)) return false;
    return text.find_first_of("=~,&") == std::string_view::npos;
}

bool is_ipv4_cidr(std::string_view text) {
    std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return false;
    std::string_view address = text.substr(0, slash);
    std::string_view prefix = text.substr(slash + 1);
    if (address.size() > 15) return false;
    int parts = 0;
    std::size_t pos = 0;
    for (;;) {
        std::size_t dot = address.find('.', pos);
        std::string_view part = address.substr(pos, dot == std::string_view::npos ? dot : dot - pos);
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part.front() == '0')) return false;
        int value = 0;
        for (char c : part) {
            if (!is_ascii_digit(c)) return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255 || ++parts > 4) return false;
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    if (parts != 4) return false;
    if (prefix.starts_with('+')) prefix.remove_prefix(1);
    const auto digit = [](char c) { return is_ascii_digit(c); };
    if (prefix.empty() || !std::all_of(prefix.begin(), prefix.end(), digit)) return false;
    std::size_t significant = prefix.find_first_not_of('0');
    if (significant == std::string_view::npos) return true;  // all zeros: /0
    prefix.remove_prefix(significant);
    return prefix.size() <= 2 && std::stoi(std::string(prefix)) <= 32;
}

void check_targets(std::string_view file, const Targets& targets, Findings& findings) {
    const TargetSource& source = targets.source;
    SourceKind kind = source_kind(source);
    if (kind == SourceKind::None) {
        add_finding(findings, file, "targets.source",
                    "source names a connection (with an Infoblox query or for pushes) or hosts, not both",
                    "spec.source");
    } else if (kind != SourceKind::Query && has_query_field(source)) {
        add_finding(findings, file, "targets.source",
                    "query fields (networkView, networks, networkAttrs, name, dnsView) need an object", "spec.source");
    }
    if (source.connection && !is_team_slug(*source.connection)) {
        add_finding(findings, file, "spec.invalid_name", "invalid connection name " + quoted(*source.connection),
                    "spec.source.connection");
    }
    if (kind == SourceKind::Query) check_query(file, source, findings);
    if (targets.max == 0 || targets.max > kMaxTargets) {
        add_finding(findings, file, "targets.max", "max is 1 to " + std::to_string(kMaxTargets), "spec.max");
    }
    if (targets.limits.removed_percent && *targets.limits.removed_percent > kMaxRemovedPercent) {
        add_finding(findings, file, "targets.limits", "removedPercent is at most 100", "spec.limits");
    }
    for (const auto& [name, value] : targets.attrs) {
        std::string path = "spec.attrs." + name;
        if (!is_column_name(name) || name == "key" || name == "address" || name == "name") {
            add_finding(findings, file, "targets.attr",
                        "attribute " + quoted(name) + " must match [a-z][a-z0-9_]* and not be key, address or name",
                        path);
        }
        if (auto reason = attr_value_problem(kind, source, value)) {
            add_finding(findings, file, "targets.attr",
                        "attribute " + name + ": " + quoted(value) + " " + std::string(*reason), path);
        }
    }
}

}  // namespace wm::spec
