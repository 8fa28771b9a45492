// Usage rules: the reporting interval and port, product names and match
// patterns, unmapped applications, and the web domains that are counted.

#include <map>
#include <set>
#include <string>

#include "char_classes.hpp"
#include "kind_rules.hpp"
#include "wm/core/duration.hpp"
#include "wm/core/glob.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/spec/diagnostic.hpp"

namespace wm::spec {

namespace {

// The usage source reports whole hours.
constexpr std::uint64_t kMinIntervalSeconds = 3'600;
constexpr std::uint16_t kMinPort = 1'024;

// The name a domain is reported under: trimmed, every leading "*." removed,
// ASCII capitals made small.
std::string reported_domain_name(std::string_view domain) {
    std::string_view name = unicode::trim(domain);
    while (name.starts_with("*.")) name.remove_prefix(2);
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

void check_products(std::string_view file, const std::vector<Product>& products, Findings& findings) {
    std::set<std::string_view> valid_names;
    for (std::size_t i = 0; i < products.size(); ++i) {
        const Product& product = products[i];
        const std::string prefix = "spec.products." + std::to_string(i);
        const std::string name_path = prefix + ".name";
        if (!char_classes::is_name_piece(product.name)) {
            add_finding(findings, file, "usage.product_name",
                        "product name " + quoted(product.name) + " must match [a-z0-9_-]+", name_path);
        } else if (!valid_names.insert(product.name).second) {
            add_finding(findings, file, "usage.product_name", "product " + quoted(product.name) + " is named twice",
                        name_path);
        }
        if (product.name == "other") {
            add_finding(findings, file, "usage.product_name",
                        quoted(product.name) + " is the name unmatched apps are reported under", name_path);
        }
        if (product.match.empty()) {
            add_finding(findings, file, "usage.product_match", "a product needs at least one match pattern",
                        prefix + ".match");
        }
        for (std::size_t j = 0; j < product.match.size(); ++j) {
            const std::string& pattern = product.match[j];
            if (auto glob = Glob::compile(pattern); !glob) {
                add_finding(findings, file, "usage.product_match", "pattern " + quoted(pattern) + ": " + glob.error(),
                            prefix + ".match." + std::to_string(j));
            }
        }
    }
}

void check_web(std::string_view file, const UsageWeb& web, Findings& findings) {
    if (web.domains.empty()) {
        add_finding(findings, file, "usage.web_domains",
                    "web.domains lists the domains to count; without one, remove web", "spec.web.domains");
    }
    // Reported name to the latest domain seen with it.
    std::map<std::string, std::string_view> reported;
    for (std::size_t i = 0; i < web.domains.size(); ++i) {
        const std::string& domain = web.domains[i];
        const std::string path = "spec.web.domains." + std::to_string(i);
        if (auto glob = Glob::compile(domain); !glob) {
            add_finding(findings, file, "usage.web_domains", "domain " + quoted(domain) + ": " + glob.error(), path);
            continue;
        }
        if (domain.empty() || domain == "*") {
            add_finding(findings, file, "usage.web_domains", "a domain allowlist cannot be \"*\"", path);
            continue;
        }
        const std::string name = reported_domain_name(domain);
        auto [it, inserted] = reported.try_emplace(name, domain);
        if (!inserted) {
            add_finding(findings, file, "usage.web_domains",
                        quoted(domain) + " and " + quoted(it->second) + " would both be reported as " + quoted(name),
                        path);
            it->second = domain;
        }
    }
    if (web.idle_threshold && !parse_duration(*web.idle_threshold)) {
        add_finding(findings, file, "spec.invalid_duration", "invalid idleThreshold " + quoted(*web.idle_threshold),
                    "spec.web.idleThreshold");
    }
}

}  // namespace

void check_usage(std::string_view file, const Usage& usage, Findings& findings) {
    if (auto interval = parse_duration(usage.interval); !interval) {
        add_finding(findings, file, "spec.invalid_duration", "invalid duration " + quoted(usage.interval),
                    "spec.interval");
    } else if (interval->seconds < kMinIntervalSeconds) {
        add_finding(findings, file, "usage.interval", "interval is at least 1h: the source reports whole hours",
                    "spec.interval");
    }
    if (usage.port < kMinPort) add_finding(findings, file, "usage.port", "port is above 1023", "spec.port");
    if (usage.apps.unmapped && *usage.apps.unmapped != "drop" && *usage.apps.unmapped != "bucket") {
        add_finding(findings, file, "usage.unmapped", "unmapped is drop or bucket, not " + quoted(*usage.apps.unmapped),
                    "spec.apps.unmapped");
    }
    check_products(file, usage.products, findings);
    if (usage.web) check_web(file, *usage.web, findings);
}

}  // namespace wm::spec
