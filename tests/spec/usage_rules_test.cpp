// Usage rules: interval, port, unmapped apps, products and web domains.

#include <gtest/gtest.h>

#include <string>

#include "rule_test_support.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;
using namespace rule_testing;

// A valid usage document's fields with `extra` after them; a later key of
// the same name replaces the earlier one.
std::string usage_findings(std::string_view extra) {
    return record_findings(overlaid(toml_value("selector = {}\ninterval = \"1h\"\nport = 9000\n"), extra),
                           check_usage);
}

TEST(UsageRules, IntervalPortUnmapped) {
    struct Case {
        const char* toml;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {"interval = \"90m\"\nport = 1024\napps = { unmapped = \"bucket\" }\n", ""},
        {"apps = { unmapped = \"drop\" }\n", ""},
        {"interval = \"59m59.9s\"\n",
         "usage.interval|spec.interval|interval is at least 1h: the source reports whole hours"},
        {"interval = \"hourly\"\n", "spec.invalid_duration|spec.interval|invalid duration \"hourly\""},
        {"port = 1023\n", "usage.port|spec.port|port is above 1023"},
        {"apps = { unmapped = \"Drop\" }\n", "usage.unmapped|spec.apps.unmapped|unmapped is drop or bucket, not \"Drop\""},
        {"interval = \"0\"\nport = 0\napps = { unmapped = \"\" }\n",
         "usage.interval|spec.interval|interval is at least 1h: the source reports whole hours\n"
         "usage.port|spec.port|port is above 1023\n"
         "usage.unmapped|spec.apps.unmapped|unmapped is drop or bucket, not \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toml);
        EXPECT_EQ(usage_findings(c.toml), c.expected);
    }
}

TEST(UsageRules, Products) {
    EXPECT_EQ(usage_findings(R"(products = [
  { name = "web", match = ["web*"] },
  { name = "Web", match = ["x"] },
  { name = "web", match = ["y"] },
  { name = "other", match = ["a", "b"] },
  { name = "other", match = [] },
  { name = "", match = ["ok", "[a-", "x\\"] },
])"),
              "usage.product_name|spec.products.1.name|product name \"Web\" must match [a-z0-9_-]+\n"
              "usage.product_name|spec.products.2.name|product \"web\" is named twice\n"
              "usage.product_name|spec.products.3.name|\"other\" is the name unmatched apps are reported under\n"
              "usage.product_name|spec.products.4.name|product \"other\" is named twice\n"
              "usage.product_name|spec.products.4.name|\"other\" is the name unmatched apps are reported under\n"
              "usage.product_match|spec.products.4.match|a product needs at least one match pattern\n"
              "usage.product_name|spec.products.5.name|product name \"\" must match [a-z0-9_-]+\n"
              "usage.product_match|spec.products.5.match.1|pattern \"[a-\": unterminated [\n"
              "usage.product_match|spec.products.5.match.2|pattern \"x\\\\\": trailing backslash");
    // An invalid name is not remembered: a later valid one is not "named twice".
    EXPECT_EQ(usage_findings(R"(products = [{ name = "a b", match = ["x"] }, { name = "a-b", match = ["[z-a]"] }])"),
              "usage.product_name|spec.products.0.name|product name \"a b\" must match [a-z0-9_-]+\n"
              "usage.product_match|spec.products.1.match.0|pattern \"[z-a]\": reversed range z-a");
}

TEST(UsageRules, WebDomains) {
    struct Case {
        const char* toml;
        std::string expected;
    };
    const std::string star = "a domain allowlist cannot be \"*\"";
    const Case cases[] = {
        {"web = { domains = [\"intranet.example\", \"*.wiki.example\"], idleThreshold = \"5m\" }\n", ""},
        {"web = { domains = [] }\n",
         "usage.web_domains|spec.web.domains|web.domains lists the domains to count; without one, remove web"},
        {"web = { domains = [\"*\", \"\", \"[x\"] }\n",
         "usage.web_domains|spec.web.domains.0|" + star + "\nusage.web_domains|spec.web.domains.1|" + star +
             "\nusage.web_domains|spec.web.domains.2|domain \"[x\": unterminated ["},
        {"web = { domains = [\"*.Portal\", \"portal\"] }\n",
         "usage.web_domains|spec.web.domains.1|\"portal\" and \"*.Portal\" would both be reported as \"portal\""},
        // The table keeps the latest domain of each reported name.
        {"web = { domains = [\"a.example\", \" *.*.A.example \", \"*.a.EXAMPLE\", \"b.example\"] }\n",
         "usage.web_domains|spec.web.domains.1|\" *.*.A.example \" and \"a.example\" would both be reported as "
         "\"a.example\"\n"
         "usage.web_domains|spec.web.domains.2|\"*.a.EXAMPLE\" and \" *.*.A.example \" would both be reported as "
         "\"a.example\""},
        {"web = { domains = [\"x\"], idleThreshold = \"5 minutes\" }\n",
         "spec.invalid_duration|spec.web.idleThreshold|invalid idleThreshold \"5 minutes\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toml);
        EXPECT_EQ(usage_findings(c.toml), c.expected);
    }
}

}  // namespace
}  // namespace wm::spec
