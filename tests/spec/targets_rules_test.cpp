// The rules of a Targets document: source shape, connection, Infoblox query,
// size, limits and attributes, with the findings in the order made.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rule_test_support.hpp"

namespace wm::spec {
namespace {

using rule_testing::SpecCase;

void run(const std::vector<SpecCase>& cases) {
    rule_testing::expect_findings(SpecKind::Targets, "dns-servers", cases);
}

constexpr std::string_view kHosts = "source = { hosts = { selector = {} } }";
const std::string kNotBoth =
    "targets.source|spec.source|source names a connection (with an Infoblox query or for pushes) or hosts, not both";
const std::string kNeedObject =
    "targets.source|spec.source|query fields (networkView, networks, networkAttrs, name, dnsView) need an object";

std::string query(std::string_view object, std::string_view fields) {
    return "source = { connection = \"infoblox-prod\", object = \"" + std::string(object) + "\"" +
           (fields.empty() ? "" : ", ") + std::string(fields) + " }";
}

TEST(TargetsRules, SourceShapeAndConnection) {
    run({
        {std::string(kHosts), {}},
        {"source = { connection = \"infoblox-prod\" }", {}},
        {query("ipv4address", "networks = [\"10.0.0.0/8\"]"), {}},
        {"source = { connection = \"infoblox-prod\", hosts = { selector = {} } }", {kNotBoth}},
        {"source = {}", {kNotBoth}},
        {"source = { object = \"ipv4address\" }", {kNotBoth}},
        {"source = { connection = \"c\", object = \"ipv4address\", hosts = { selector = {} } }", {kNotBoth}},
        {"source = { connection = \"infoblox-prod\", networks = [\"10.0.0.0/8\"] }", {kNeedObject}},
        {"source = { hosts = { selector = {} }, dnsView = \"default\" }", {kNeedObject}},
        // An empty list or table is no query field.
        {"source = { connection = \"infoblox-prod\", networks = [], networkAttrs = {} }", {}},
        {"source = { connection = \"Infoblox-Prod\" }",
         {"spec.invalid_name|spec.source.connection|invalid connection name \"Infoblox-Prod\""}},
        {"source = { connection = \"Infoblox-Prod\", hosts = { selector = {} } }",
         {kNotBoth, "spec.invalid_name|spec.source.connection|invalid connection name \"Infoblox-Prod\""}},
    });
}

TEST(TargetsRules, Query) {
    auto q = [](std::string_view m) { return "targets.query|spec.source|" + std::string(m); };
    auto cidr = [](std::string_view n) {
        return "targets.query|spec.source.networks|\"" + std::string(n) + "\" is not an IPv4 network in CIDR notation";
    };
    run({
        {query("record:host", "name = \"*.prod\""), {}},
        {query("record:host", ""), {q("record:host takes a name pattern")}},
        {query("record:host", "name = \"[a\""), {"targets.query|spec.source.name|name \"[a\": unterminated ["}},
        {query("record:host", "name = \"x\", networkView = \"v\", dnsView = \"d\""),
         {q("networkView, networks and networkAttrs are for ipv4address")}},
        {query("ipv4address", "networks = [\"10.0.0.0/8\"], networkAttrs = { Site = \"EU\" }"),
         {q("ipv4address takes networks or networkAttrs")}},
        {query("ipv4address", ""), {q("ipv4address takes networks or networkAttrs")}},
        {query("ipv4address", "name = \"x\", networks = [\"10.0.0.0/+8\", \"10.0.0.0/08\", \"10.0.0.0/33\", "
                              "\"010.0.0.0/8\", \"10.0.0.0/-1\", \"10.0.0.0\"]"),
         {q("name and dnsView are for record:host"), cidr("10.0.0.0/33"), cidr("010.0.0.0/8"), cidr("10.0.0.0/-1"),
          cidr("10.0.0.0")}},
        {query("ipv4address", "networkAttrs = { \"Site=EU\" = \"x\", Site = \"\", Zone = \"a\\u0085\", Long = \"" +
                                  std::string(257, 'v') + "\", Ok = \"" + std::string(256, 'v') + "\" }"),
         {"targets.query|spec.source.networkAttrs|invalid extensible attribute \"Long\"",
          "targets.query|spec.source.networkAttrs|invalid extensible attribute \"Site=EU\"",
          "targets.query|spec.source.networkAttrs|invalid extensible attribute \"Zone\""}},
        {query("ipv4address", "networks = [\"10.0.0.0/8\"], networkView = \"\", dnsView = \"a\\tb\""),
         {q("name and dnsView are for record:host"), q("invalid view \"\""), q("invalid view \"a\\tb\"")}},
        {query("record:host", "name = \"x\", dnsView = \"" + std::string(256, 'd') + "\""), {}},
    });
}

TEST(TargetsRules, SizeAndLimits) {
    const std::string max = "targets.max|spec.max|max is 1 to 20000";
    run({
        {std::string(kHosts) + "\nmax = 20000", {}},
        {std::string(kHosts) + "\nmax = 20001", {max}},
        {std::string(kHosts) + "\nmax = 0", {max}},
        {std::string(kHosts) + "\nlimits = { removedPercent = 100 }", {}},
        {std::string(kHosts) + "\nlimits = { removedPercent = 101 }",
         {"targets.limits|spec.limits|removedPercent is at most 100"}},
    });
}

TEST(TargetsRules, Attributes) {
    auto bad_value = [](std::string_view name, std::string_view value, std::string_view reason) {
        return "targets.attr|spec.attrs." + std::string(name) + "|attribute " + std::string(name) + ": \"" +
               std::string(value) + "\" " + std::string(reason);
    };
    const std::string extattr = "is not extattrs.<attribute>";
    const std::string either = "is not extattrs.<attribute> or network.extattrs.<attribute>";
    auto with_attrs = [](std::string source, std::string_view attrs) {
        return "attrs = { " + std::string(attrs) + " }\n" + source;
    };
    std::string host_query = query("record:host", "name = \"*\"");
    std::string network_query = query("ipv4address", "networks = [\"10.0.0.0/8\"]");
    std::string push = "source = { connection = \"infoblox-prod\" }";
    run({
        {with_attrs(host_query, "site = \"extattrs.Site\""), {}},
        {with_attrs(network_query, "site = \"extattrs.Site\", zone = \"network.extattrs.Zone\""), {}},
        {with_attrs(host_query, "site = \"network.extattrs.Site\", x = \"extattrs.\""),
         {bad_value("site", "network.extattrs.Site", extattr), bad_value("x", "extattrs.", extattr)}},
        {with_attrs(network_query, "site = \"extattrs.Site=EU\""), {bad_value("site", "extattrs.Site=EU", either)}},
        {with_attrs(std::string(kHosts), "site = \"labels.site\", zone = \"labels.Site\""),
         {bad_value("zone", "labels.Site", "is not labels.<label key>")}},
        {with_attrs(push, "site = \"site_code\", zone = \"Site\""),
         {bad_value("zone", "Site", "is not a column name ([a-z][a-z0-9_]*)")}},
        // A bad name does not stop the value's test.
        {with_attrs(push, "address = \"Addr\", \"Bad-Name\" = \"col\", key = \"k\", name = \"n\", " +
                              ("a" + std::string(63, 'b')) + " = \"c\""),
         {"targets.attr|spec.attrs.Bad-Name|attribute \"Bad-Name\" must match [a-z][a-z0-9_]* and not be key, "
          "address or name",
          "targets.attr|spec.attrs.a" + std::string(63, 'b') + "|attribute \"a" + std::string(63, 'b') +
              "\" must match [a-z][a-z0-9_]* and not be key, address or name",
          "targets.attr|spec.attrs.address|attribute \"address\" must match [a-z][a-z0-9_]* and not be key, address "
          "or name",
          bad_value("address", "Addr", "is not a column name ([a-z][a-z0-9_]*)"),
          "targets.attr|spec.attrs.key|attribute \"key\" must match [a-z][a-z0-9_]* and not be key, address or name",
          "targets.attr|spec.attrs.name|attribute \"name\" must match [a-z][a-z0-9_]* and not be key, address or "
          "name"}},
        // Without a source kind only names are judged.
        {with_attrs("source = {}", "address = \"!!\""),
         {kNotBoth,
          "targets.attr|spec.attrs.address|attribute \"address\" must match [a-z][a-z0-9_]* and not be key, address "
          "or name"}},
    });
}

}  // namespace
}  // namespace wm::spec
