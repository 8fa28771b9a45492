#include <gtest/gtest.h>

#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/value_lists.hpp"

namespace wm::output {
namespace {

struct Fixture {
    OutputContext ctx;
    StringWriter* out;
    StringWriter* err;
    Fixture() {
        auto o = std::make_unique<StringWriter>();
        auto e = std::make_unique<StringWriter>();
        out = o.get();
        err = e.get();
        ctx.stdout_writer = std::move(o);
        ctx.stderr_writer = std::move(e);
    }
};

TEST(OutputContext, PrimitivesWriteWhatTheySay) {
    Fixture f;
    f.ctx.println("one");
    f.ctx.write_str("two\nthree");
    f.ctx.eprintln("warn");
    f.ctx.print_json(json::parse(R"({"next_cursor": null, "items": [{"name": "telegraf", "enabled": true}]})").value());
    f.ctx.print_json(Json::object());
    f.ctx.print_json(Json::array());
    f.ctx.print_json("a\tb\n\x01 é→/");
    f.ctx.print_json(1.0);
    f.ctx.print_json(1);
    EXPECT_EQ(f.out->text,
              "one\ntwo\nthree{\n  \"items\": [\n    {\n      \"enabled\": true,\n      \"name\": \"telegraf\"\n"
              "    }\n  ],\n  \"next_cursor\": null\n}\n{}\n[]\n\"a\\tb\\n\\u0001 é→/\"\n1.0\n1\n");
    EXPECT_EQ(f.err->text, "warn\n");
}

TEST(OutputContext, ClosedStandardOutputFailsClosedStandardErrorIsIgnored) {
    Fixture f;
    f.out->fail = true;
    f.err->fail = true;
    EXPECT_THROW(f.ctx.println("x"), Error);
    EXPECT_THROW(f.ctx.write_str("x"), Error);
    EXPECT_THROW(f.ctx.print_json(Json::object()), Error);
    EXPECT_NO_THROW(f.ctx.eprintln("x"));
    try {
        f.ctx.println("x");
    } catch (const Error& e) {
        EXPECT_NE(e.full_text().find("Broken pipe"), std::string::npos);
        EXPECT_EQ(exit_code_of_error(e), 1);
    }
}

TEST(ValueLists, NamesInDeclarationOrder) {
    EXPECT_EQ(all_value_names<OutputFormat>(), (std::vector<std::string>{"table", "json"}));
    EXPECT_EQ(all_value_names<AgentKind>(), (std::vector<std::string>{"telegraf", "elastic-agent", "wendlemarch-agent",
                                                                       "vector", "logstash", "alloy", "otelcol"}));
    EXPECT_EQ(all_value_names<EnrollKind>(),
              (std::vector<std::string>{"telegraf", "vector", "logstash", "alloy", "otelcol", "wendlemarch-agent"}));
    EXPECT_EQ(all_value_names<EnrollFormat>(), (std::vector<std::string>{"env", "plist"}));
    EXPECT_EQ(all_value_names<ReviewDecision>(), (std::vector<std::string>{"approve", "reject", "comment"}));
    const EnrollKind some[] = {EnrollKind::WendlemarchAgent, EnrollKind::Telegraf};
    EXPECT_EQ(possible_value_names(std::span<const EnrollKind>(some)),
              (std::vector<std::string>{"wendlemarch-agent", "telegraf"}));
    EXPECT_TRUE(possible_value_names(std::span<const ReviewDecision>()).empty());
    EXPECT_EQ(value_from_name<EnrollKind>("wendlemarch-agent"), EnrollKind::WendlemarchAgent);
    EXPECT_EQ(value_from_name<EnrollKind>("elastic-agent"), std::nullopt);
    EXPECT_EQ(value_from_name<OutputFormat>("JSON"), std::nullopt);
}

}  // namespace
}  // namespace wm::output
