// Target-set uses in parameter values and their format texts.

#include <gtest/gtest.h>

#include <string>

#include "record_test_support.hpp"
#include "wm/spec/targets_use.hpp"

namespace wm::spec {
namespace {

using record_testing::toml_value;

// "none", "error: <message>", or the use as
// "<set> where[a=x,b=label:k] format[field:address,lit::,field:port]".
std::string reading(std::string_view toml_value_text) {
    Json doc = toml_value("v = " + std::string(toml_value_text));
    auto use = read_targets_use(doc.at("v"));
    if (!use) return "none";
    if (!*use) return "error: " + (*use).error().message();
    std::string out = (*use)->targets + " where[";
    for (std::size_t i = 0; i < (*use)->where.size(); ++i) {
        const WhereCondition& c = (*use)->where[i];
        out += (i ? "," : "") + c.attribute + "=" + (c.is_label ? "label:" : "") + c.value;
    }
    out += "] format[";
    const auto& segments = (*use)->format.segments;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        out += (i ? "," : "") + std::string(segments[i].is_field ? "field:" : "lit:") + segments[i].text;
    }
    return out + "]";
}

TEST(TargetsUse, Reading) {
    struct Case {
        std::string value;  // a TOML value
        std::string expected;
    };
    const Case cases[] = {
        {R"("dns")", "none"},
        {"5", "none"},
        {R"({ label = "site" })", "none"},
        {R"({ targets = "dns-servers" })", "dns-servers where[] format[field:address]"},
        {R"({ targets = "dns", where = { site = "eu", zone = { label = "site" } }, format = "{address}:{port}" })",
         "dns where[site=eu,zone=label:site] format[field:address,lit::,field:port]"},
        // The first unknown key in key order; the other keys are not looked at.
        {R"({ targets = "dns", port = 53 })", R"(error: unknown key "port" (targets, where, format))"},
        {R"({ targets = 5, a = 1 })", R"(error: unknown key "a" (targets, where, format))"},
        {R"({ targets = "DNS" })", "error: targets names a target set"},
        {R"({ targets = 5 })", "error: targets names a target set"},
        {R"({ targets = "dns", where = "eu" })", "error: where is a table of attribute = value"},
        {R"({ targets = "dns", where = { site = 3 } })", R"(error: where.site is a string or { label = "<key>" })"},
        {R"({ targets = "dns", where = { site = { label = "a", x = "b" } } })",
         R"(error: where.site is a string or { label = "<key>" })"},
        {R"({ targets = "dns", where = { site = { label = 1 } } })",
         R"(error: where.site is a string or { label = "<key>" })"},
        {R"({ targets = "dns", format = 5 })", "error: format is a string"},
        {R"({ targets = "dns", format = "static" })", R"(error: format "static" names no field)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(reading(c.value), c.expected);
    }
}

TEST(TargetsUse, FormatTemplates) {
    struct Case {
        std::string text;
        std::string expected;  // segments, or the refusal
    };
    const Case cases[] = {
        {"{address}:{port}", "field:address|lit::|field:port"},
        {"{{{address}}}", "lit:{|field:address|lit:}"},
        {"a{{b}}c{x_1}", "lit:a{b}c|field:x_1"},
        {"{a}{b}", "field:a|field:b"},
        {"{address", R"(format "{address": unterminated {)"},
        {"x{", R"(format "x{": unterminated {)"},
        {"{Address}", R"(format "{Address}": {Address} is not a field)"},
        {"{a b}", R"(format "{a b}": {a b} is not a field)"},
        {"{}", R"(format "{}": {} is not a field)"},
        {"{1a}", R"(format "{1a}": {1a} is not a field)"},
        {"{" + std::string(64, 'a') + "}",
         "format \"{" + std::string(64, 'a') + "}\": {" + std::string(64, 'a') + "} is not a field"},
        {"a}b", R"(format "a}b": a single } (write }}))"},
        {"x}", R"(format "x}": a single } (write }}))"},
        // The first problem from the left.
        {"}{Bad}", R"(format "}{Bad}": a single } (write }}))"},
        {"static", R"(format "static" names no field)"},
        {"", R"(format "" names no field)"},
        {"{{x}}", R"(format "{{x}}" names no field)"},
        {"tab\t{a", "format \"tab\\t{a\": unterminated {"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto format = parse_format_template(c.text);
        if (!format) {
            EXPECT_EQ(format.error().message(), c.expected);
            continue;
        }
        std::string out;
        for (const FormatSegment& segment : format->segments) {
            if (!out.empty()) out += "|";
            out += (segment.is_field ? "field:" : "lit:") + segment.text;
        }
        EXPECT_EQ(out, c.expected);
    }
}

}  // namespace
}  // namespace wm::spec
