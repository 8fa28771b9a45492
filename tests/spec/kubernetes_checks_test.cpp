// The text tests behind the Workload and Targets rules: DNS labels and names,
// quantities, object keys, reserved annotations, downward-API and resource
// fields, volume item paths, extensible attributes, IPv4 networks and
// cookie values.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "wm/spec/kubernetes_checks.hpp"
#include "wm/spec/target_checks.hpp"
#include "wm/spec/value_checks.hpp"

namespace wm::spec {
namespace {

using Case = std::pair<std::string, bool>;

TEST(KubernetesChecks, DnsLabelsAndNames) {
    EXPECT_TRUE(is_dns_label("vector-aggregator", 52));
    EXPECT_TRUE(is_dns_label(std::string(52, 'a'), 52));
    EXPECT_FALSE(is_dns_label(std::string(53, 'a'), 52));
    for (const char* bad : {"", "Vector", "-edge", "edge-", "a.b", "a_b"}) EXPECT_FALSE(is_dns_label(bad, 63)) << bad;

    const Case names[] = {
        {"eu-1.prod", true},
        {"", true},  // empty pieces pass
        {"logs.prod.", true},
        {".a..b", true},
        {std::string(63, 'a') + ".b", true},
        {std::string(64, 'a') + ".b", false},
        {std::string(253, 'a').replace(63, 1, ".").replace(127, 1, ".").replace(191, 1, "."), true},
        {std::string(254, 'a').replace(63, 1, ".").replace(127, 1, ".").replace(191, 1, "."), false},
        {"Logs.prod", false},
        {"a.-b", false},
        {"a-.b", false},
        {"a_b.c", false},
    };
    for (const auto& [text, ok] : names) EXPECT_EQ(is_dns_name(text), ok) << text;
}

TEST(KubernetesChecks, Quantities) {
    const Case cases[] = {
        {"500m", true},   {"256Mi", true},  {"0.5", true},     {"2", true},      {"1e3", true},
        {"1E3", true},    {"1.5Gi", true},  {".5", true},      {"5.", true},     {"+1k", true},
        {"-0", true},     {"-0.0e5", true}, {"007", true},     {"1e-999", true}, {"1.7e308", true},
        {"1e3Ki", true},  {"10Ti", true},   {"0T", true},
        {"256MB", false}, {"-1", false},    {"m", false},      {"", false},      {".", false},
        {"1e", false},    {"1e+", false},   {"1.2.3", false},  {" 1", false},    {"1 ", false},
        {"1,5", false},   {"0x10", false},  {"inf", false},    {"nan", false},   {"1Ei", false},
        {"1P", false},    {"1e999", false}, {"1.8e308", false}, {"0.001e400", false}, {"-1e-999", false},
        {"1" + std::string(400, '0'), false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(is_quantity(text), ok) << text;
}

TEST(KubernetesChecks, ObjectKeys) {
    const Case cases[] = {
        {"log.level", true}, {"A_b-c.1", true},  {std::string(253, 'k'), true}, {"", false},
        {".", false},        {"..", false},      {"...", true},                 {"a/b", false},
        {"a b", false},      {std::string(254, 'k'), false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(is_object_key(text), ok) << text;
}

TEST(KubernetesChecks, ReservedPodAnnotations) {
    const Case cases[] = {
        {"openshift.io/required-scc", true},
        {"openshift.io/required-scc2", false},
        {"seccomp.security.alpha.kubernetes.io/pod", true},
        {"seccomp.security.alpha.kubernetes.io/", true},
        {"container.seccomp.security.alpha.kubernetes.io/vector", true},
        {"container.apparmor.security.beta.kubernetes.io/", true},
        {"container.apparmor.security.beta.kubernetes.io/vector", true},
        {"example.com/team", false},
        {"wendlemarch.io/", true},
        {"wendlemarch.io/anything", true},
        {"wendlemarch.io", false},
        {"monitoring/owner", false},
    };
    for (const auto& [key, reserved] : cases) EXPECT_EQ(is_reserved_pod_annotation(key), reserved) << key;
    EXPECT_EQ(kProductAnnotationPrefix.size(), 15u);
}

TEST(KubernetesChecks, FieldPaths) {
    // text, pod field, volume field
    const std::tuple<std::string, bool, bool> cases[] = {
        {"metadata.name", true, true},
        {"metadata.uid", true, true},
        {"spec.nodeName", true, false},
        {"spec.serviceAccountName", true, false},
        {"status.podIP", true, false},
        {"status.hostIPs", true, false},
        {"metadata.labels['app']", true, true},
        {"metadata.annotations['team']", true, true},
        {"metadata.labels", false, true},
        {"metadata.annotations", false, true},
        {"metadata.labels['']", false, false},
        {"metadata.labels['a'b']", false, false},
        {"metadata.labels['app'", false, false},
        {"spec.nodename", false, false},
        {"spec.containers", false, false},
    };
    for (const auto& [text, pod, volume] : cases) {
        EXPECT_EQ(is_pod_field_path(text), pod) << text;
        EXPECT_EQ(is_volume_field_path(text), volume) << text;
    }
    EXPECT_TRUE(is_resource_field("limits.cpu"));
    EXPECT_TRUE(is_resource_field("requests.ephemeral-storage"));
    for (const char* bad : {"cpu", "limits.CPU", "limits.hugepages-2Mi", "limits.cpu "}) {
        EXPECT_FALSE(is_resource_field(bad)) << bad;
    }
}

TEST(KubernetesChecks, RelativeVolumePaths) {
    const Case cases[] = {
        {"config.yaml", true}, {"a/b.txt", true}, {"./x", true},  {"a/./b", true},  {"..x/x..", true},
        {"", false},           {"/etc/x", false}, {"a//b", false}, {"a/", false},    {"../x", false},
        {"a/../b", false},     {"..", false},
    };
    for (const auto& [path, ok] : cases) EXPECT_EQ(is_relative_volume_path(path), ok) << path;
}

TEST(TargetChecks, ExtensibleAttributeNames) {
    const Case cases[] = {
        {"Site", true},  {"Data Center", true},        {"Zone\xC3\xA9", true}, {std::string(128, 'a'), true},
        {"", false},     {std::string(129, 'a'), false}, {"Site=EU", false},   {"a~b", false},
        {"a,b", false},  {"a&b", false},               {"a\tb", false},        {"a\xC2\x85", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(is_extattr_name(name), ok) << name;
}

TEST(TargetChecks, Ipv4Networks) {
    const Case cases[] = {
        {"10.0.0.0/8", true},       {"10.0.0.0/+8", true},    {"10.0.0.0/08", true},  {"10.1.2.3/8", true},
        {"0.0.0.0/0", true},        {"255.255.255.255/32", true}, {"1.2.3.4/0000000032", true},
        {"10.0.0.0/33", false},     {"10.0.0/8", false},      {"010.0.0.0/8", false}, {"10.0.0.0", false},
        {"10.0.0.0/", false},       {"10.0.0.0/-1", false},   {"10.0.0.0/+", false},  {"256.0.0.0/8", false},
        {"1.2.3.4.5/8", false},     {"1..3.4/8", false},      {" 1.2.3.4/8", false},  {"1.2.3.4/8 ", false},
        {"1.2.3.4/8/9", false},     {"1.2.3.4/++8", false},   {"1.2.3.4/100", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(is_ipv4_cidr(text), ok) << text;
}

TEST(ValueChecks, CookieValues) {
    const Case cases[] = {
        {"abc123-_.~!", true}, {"", true},        {std::string(4096, 'a'), true},
        {"a b", false},        {"a;b", false},    {"a,b", false},
        {"a\"b", false},       {"a\\b", false},   {"\xC3\xA9", false},
        {"a\x7F", false},      {std::string(4097, 'a'), false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(is_cookie_value(text), ok) << text;
}

}  // namespace
}  // namespace wm::spec
