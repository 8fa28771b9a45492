#include "wm/importers/alloy/parser.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "printers.hpp"
#include "samples.hpp"
#include "wm/core/error.hpp"
#include "wm/importers/alloy/remotecfg.hpp"

namespace wm::importers::alloy {
namespace {

using V = AlloyValue;

AlloyFile parse_ok(std::string_view text) {
    Expected<AlloyFile> file = parse_alloy(text);
    EXPECT_TRUE(file.ok()) << text << "\n" << (file.ok() ? "" : file.error().message());
    return file.ok() ? std::move(file).value() : AlloyFile{};
}

std::string parse_error(std::string_view text) {
    Expected<AlloyFile> file = parse_alloy(text);
    if (file.ok()) return "no error";
    EXPECT_NE(file.error().find_payload<AlloySyntaxError>(), nullptr);
    return file.error().message();
}

// The value of `x = {expression}`.
AlloyValue value_of(const std::string& expression) {
    const AlloyFile file = parse_ok("x = " + expression);
    if (file.body.size() != 1 || file.body[0].attribute() == nullptr) {
        ADD_FAILURE() << expression;
        return {};
    }
    return file.body[0].attribute()->value;
}

V ref(AlloyPath path) { return V::Ref{std::move(path)}; }
V num(std::string text) { return V::Number{std::move(text)}; }
V str(std::string text) { return V::String{std::move(text)}; }
V raw(std::string text, std::vector<AlloyPath> refs = {}) { return V::Raw{std::move(text), std::move(refs)}; }

const AlloyBlock& block_at(const std::vector<AlloyStatement>& body, std::size_t i) {
    static const AlloyBlock none;
    if (i >= body.size() || body[i].block() == nullptr) {
        ADD_FAILURE() << "no block at " << i;
        return none;
    }
    return *body[i].block();
}

TEST(AlloyParser, ExpressionShapes) {
    const std::vector<std::pair<std::string, V>> cases = {
        {"42", num("42")},
        {"-5", num("-5")},
        {"- 5", num("-5")},
        {"--5", num("--5")},
        {"-1.5e3", num("-1.5e3")},
        {"-a", raw("-a", {{"a"}})},
        {"!true", raw("!true")},
        {"- [a]", raw("- [a]", {{"a"}})},
        {"null", V::Null{}},
        {"false", V::Bool{false}},
        {"True", ref({"True"})},
        {"a.b.c", ref({"a", "b", "c"})},
        {R"("s")", str("s")},
        {"[1, a.b, \"s\"]", V::Array{{num("1"), ref({"a", "b"}), str("s")}}},
        {"[]", V::Array{}},
        {"{}", V::Object{}},
        {"[1,]", V::Array{{num("1")}}},
        {"[[1], {}]", V::Array{{V::Array{{num("1")}}, V::Object{}}}},
        {"[1, 1 + 1]", raw("[1, 1 + 1]")},
        {"[a, f(b), c]", raw("[a, f(b), c]", {{"a"}, {"b"}, {"c"}})},
        {R"({ x = a, "k k" = true, x = 2 })",
         V::Object{{{"x", ref({"a"})}, {"k k", V::Bool{true}}, {"x", num("2")}}}},
        {"{ a = x, b = y + 1 }", raw("{ a = x, b = y + 1 }", {{"x"}, {"y"}})},
        {"f(a, b.c)", raw("f(a, b.c)", {{"a"}, {"b", "c"}})},
        {"f(a, b,)", raw("f(a, b,)", {{"a"}, {"b"}})},
        {"a.f(b)", raw("a.f(b)", {{"b"}})},
        {"a.b(c)[d].e", raw("a.b(c)[d].e", {{"c"}, {"d"}})},
        {"m[0].c", raw("m[0].c", {{"m"}})},
        {R"("s".x)", raw(R"("s".x)")},
        {"(a)", raw("(a)", {{"a"}})},
        {"(1)", raw("(1)")},
        {"a + b * c", raw("a + b * c", {{"a"}, {"b"}, {"c"}})},
        {"a || b && c == d + e * f ^ g ^ h", raw("a || b && c == d + e * f ^ g ^ h",
                                                 {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"h"}})},
        {"[x.y] == [1]", raw("[x.y] == [1]", {{"x", "y"}})},
    };
    for (const auto& [expression, want] : cases) EXPECT_EQ(value_of(expression), want) << expression;
}

TEST(AlloyParser, ExpressionsRunAcrossLines) {
    const AlloyFile file = parse_ok("x = 1\n  + 2\ny = f\n(1)\nz = [1, // one\n  a + 1]\nw = 3");
    ASSERT_EQ(file.body.size(), 4u);
    EXPECT_EQ(file.body[0].attribute()->value, raw("1\n  + 2"));
    EXPECT_EQ(file.body[1].attribute()->value, raw("f\n(1)"));
    EXPECT_EQ(file.body[2].attribute()->value, raw("[1, // one\n  a + 1]", {{"a"}}));
    EXPECT_EQ(file.body[3].attribute()->value, num("3"));
}

TEST(AlloyParser, Statements) {
    const AlloyFile file = parse_ok("a.b \"x\" { c = 1 }\nd {\n  e.f { }\n  g = [\n    2,\n  ]\n}\n");
    ASSERT_EQ(file.body.size(), 2u);
    const AlloyBlock& first = block_at(file.body, 0);
    EXPECT_EQ(first.name, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(first.label, "x");
    ASSERT_EQ(first.body.size(), 1u);
    EXPECT_EQ(*first.body[0].attribute(), (AlloyAttribute{"c", num("1")}));
    const AlloyBlock& second = block_at(file.body, 1);
    EXPECT_FALSE(second.label.has_value());
    ASSERT_EQ(second.body.size(), 2u);
    EXPECT_EQ(block_at(second.body, 0).name, (std::vector<std::string>{"e", "f"}));
    EXPECT_EQ(*second.body[1].attribute(), (AlloyAttribute{"g", V::Array{{num("2")}}}));
}

TEST(AlloyParser, Faults) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a = 1 b = 2", "1:7: expected a newline between statements"},
        {"a { b = 1 c = 2 }", "1:11: expected a newline between statements"},
        {"a {} b {}", "1:6: expected a newline between statements"},
        {"a.b = 1", "1:1: attribute names cannot contain dots"},
        {"x = 1\n  a.b.c = 1", "2:3: attribute names cannot contain dots"},
        {R"(a "my label" {})", R"(1:3: expected block label to be a valid identifier, but got "my label")"},
        {R"(a "my-label" {})", R"(1:3: expected block label to be a valid identifier, but got "my-label")"},
        {"a \"t\\ty\\\"'\" {}", R"(1:3: expected block label to be a valid identifier, but got "t\ty\"'")"},
        {R"(a "x" "y" {})", "1:7: expected {, got a string"},
        {"a", "1:2: expected {, got end of file"},
        {"a b {}", "1:3: expected {, got b"},
        {"a. {}", "1:4: expected an identifier, got {"},
        {"}", "1:1: expected an attribute or a block, got }"},
        {"1 = 2", "1:1: expected an attribute or a block, got 1"},
        {R"("s" = 2)", "1:1: expected an attribute or a block, got a string"},
        {"a {\n  b = 1\n", "3:1: expected }, got end of file"},
        {"a { b {", "1:8: expected }, got end of file"},
        {"x = [,1]", "1:6: expected an expression, got ,"},
        {"x = f(a b)", "1:9: expected ,, got b"},
        {"x = [1 2]", "1:8: expected ,, got 2"},
        {"x = { a: 1 }", "1:8: expected =, got :"},
        {"x = { 1 = 2 }", "1:7: expected an object key, got 1"},
        {"x = {", "1:6: expected an object key, got end of file"},
        {"x = { a = 1,\n", "2:1: expected an object key, got end of file"},
        {"x = { a = 1", "1:12: expected ,, got end of file"},
        {"x = a.", "1:7: expected an identifier, got end of file"},
        {"x = a.1", "1:6: expected an attribute or a block, got .1"},
        {"x = 1 +", "1:8: expected an expression, got end of file"},
        {"x = (1", "1:7: expected ), got end of file"},
        {"x = a[1", "1:8: expected ], got end of file"},
        {"x =", "1:4: expected an expression, got end of file"},
        {"x = }", "1:5: expected an expression, got }"},
        // Lexer faults come through unchanged.
        {"a {\n  x = @\n}", "2:7: illegal character '@'"},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_error(text), want) << text;
}

TEST(AlloyParser, CommentsGoWithBlocks) {
    {
        const AlloyFile file = parse_ok("");
        EXPECT_TRUE(file.header_comments.empty());
        EXPECT_TRUE(file.body.empty());
    }
    {
        const AlloyFile file = parse_ok("// one\n/* dropped */\n//two\n");
        EXPECT_EQ(file.header_comments, (std::vector<std::string>{"one", "two"}));
        EXPECT_TRUE(file.body.empty());
    }
    {
        // The first comment is the file's; the second is the second block's.
        const AlloyFile file = parse_ok("// header\na {}\n// about b\n/* not kept */\nb {}");
        EXPECT_EQ(file.header_comments, (std::vector<std::string>{"header"}));
        EXPECT_TRUE(block_at(file.body, 0).comments.empty());
        EXPECT_EQ(block_at(file.body, 1).comments, (std::vector<std::string>{"about b"}));
    }
    {
        // An attribute's comment is dropped, not handed on.
        const AlloyFile file = parse_ok("a {}\n// about x\nx = 1\nb {}");
        EXPECT_TRUE(block_at(file.body, 2).comments.empty());
    }
    {
        // The tail of a body goes to the next statement, at any depth, and
        // comments inside an expression go along.
        const AlloyFile file = parse_ok(
            "outer {\n  x = [1, // in x\n    2]\n  // tail of outer\n}\n// before next\nnext {\n  // inner\n  "
            "leaf {}\n}");
        EXPECT_EQ(block_at(file.body, 1).comments,
                  (std::vector<std::string>{"in x", "tail of outer", "before next"}));
        EXPECT_EQ(block_at(block_at(file.body, 1).body, 0).comments, (std::vector<std::string>{"inner"}));
    }
    {
        // Taken by the attribute that follows, so lost to the block after it.
        const AlloyFile file = parse_ok("outer {\n  inner {}\n  // tail\n}\ny = 1\nz {}");
        EXPECT_TRUE(block_at(file.body, 2).comments.empty());
    }
    {
        // After the start of the file's last statement: lost.
        const AlloyFile file = parse_ok("a {\n  // lost\n}\n// lost too\n");
        EXPECT_TRUE(block_at(file.body, 0).comments.empty());
        EXPECT_TRUE(file.header_comments.empty());
    }
}

TEST(AlloyParser, NestingIsBounded) {
    auto repeat = [](std::string_view s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Shape {
        std::string name;
        std::function<std::string(int)> text;
        std::string fault;  // where the level past the bound fails
    };
    const std::vector<Shape> shapes = {
        {"arrays", [&](int n) { return "x = " + repeat("[", n) + repeat("]", n); },
         "1:105: nesting deeper than 100 levels"},
        {"parentheses", [&](int n) { return "x = " + repeat("(", n) + "1" + repeat(")", n); },
         "1:105: nesting deeper than 100 levels"},
        {"objects", [&](int n) { return "x = " + repeat("{a=", n) + "1" + repeat("}", n); },
         "1:305: nesting deeper than 100 levels"},
        {"calls", [&](int n) { return "x = " + repeat("f(", n) + repeat(")", n); },
         "1:206: nesting deeper than 100 levels"},
        {"indexes", [&](int n) { return "x = a" + repeat("[a", n) + repeat("]", n); },
         "1:206: nesting deeper than 100 levels"},
        {"minus signs", [&](int n) { return "x = " + repeat("-", n) + "5"; },
         "1:105: nesting deeper than 100 levels"},
        {"negations", [&](int n) { return "x = " + repeat("!", n) + "a"; },
         "1:105: nesting deeper than 100 levels"},
        {"powers", [&](int n) { return "x = a" + repeat(" ^ a", n); },
         "1:407: nesting deeper than 100 levels"},
        {"blocks", [&](int n) { return repeat("a {\n", n) + repeat("}\n", n); },
         "101:3: nesting deeper than 100 levels"},
    };
    for (const Shape& shape : shapes) {
        EXPECT_EQ(parse_error(shape.text(100)), "no error") << shape.name;
        EXPECT_EQ(parse_error(shape.text(101)), shape.fault) << shape.name;
    }
    // Very deep input ends in the same plain error, never in a crash.
    for (const std::string& text : {"x = " + repeat("[", 10000), repeat("a {\n", 10000), "x = " + repeat("-", 10000)}) {
        Expected<AlloyFile> file = parse_alloy(text);
        ASSERT_FALSE(file.ok());
        EXPECT_NE(file.error().message().find("nesting deeper than 100 levels"), std::string::npos);
        EXPECT_EQ(exit_code_of_error(file.error()), 1);
    }
    // Long flat chains do not nest.
    EXPECT_EQ(parse_error("x = a" + repeat(" + a", 10000)), "no error");
    EXPECT_EQ(parse_error("x = [" + repeat("1, ", 10000) + "]"), "no error");
    EXPECT_EQ(parse_error(repeat("a {}\n", 10000)), "no error");
}

TEST(AlloyParser, ComponentBlocks) {
    auto ids = [](const AlloyFile& file) {
        std::vector<std::string> out;
        for (const AlloyBlock* b : select_component_blocks(file)) out.push_back(alloy_block_id(*b));
        return out;
    };
    const AlloyFile declared = parse_ok(samples::kDeclaredModule);
    EXPECT_EQ(ids(declared), (std::vector<std::string>{
                                 R"(argument "endpoint")",
                                 R"(prometheus.exporter.unix "host")",
                                 R"(prometheus.scrape "host")",
                                 R"(prometheus.remote_write "out")",
                             }));
    // A module with another label is an ordinary labelled block.
    const AlloyFile other = parse_ok("a.b \"x\" {}\ndeclare \"other\" {\n  c.d \"y\" {}\n}\nx = 1\ne {}\nf.g \"z\" {}");
    EXPECT_EQ(ids(other), (std::vector<std::string>{R"(a.b "x")", R"(declare "other")", R"(f.g "z")"}));

    const AlloyFile edge = parse_ok(samples::kEdgePipeline);
    EXPECT_EQ(edge.header_comments,
              (std::vector<std::string>{"Pipeline of the edge hosts.", "Owned by the platform team."}));
    EXPECT_EQ(ids(edge), (std::vector<std::string>{
                             R"(prometheus.scrape "node")",
                             R"(prometheus.remote_write "central")",
                             R"(local.file_match "logs")",
                             R"(loki.source.file "logs")",
                             R"(loki.process "drop_debug")",
                             R"(loki.write "central")",
                             R"(otelcol.receiver.otlp "default")",
                             R"(otelcol.processor.batch "default")",
                         }));
    const AlloyBlock& scrape = *select_component_blocks(edge)[0];
    EXPECT_EQ(scrape.comments, (std::vector<std::string>{"Scrape the node exporter."}));
    EXPECT_EQ(*find_alloy_attribute(scrape.body, "forward_to"),
              V::Array{{ref({"prometheus", "remote_write", "central", "receiver"})}});
    const AlloyBlock& process = *select_component_blocks(edge)[4];
    EXPECT_EQ(block_at(process.body, 0).comments,
              (std::vector<std::string>{"Debug lines are too chatty for the central store."}));
    EXPECT_EQ(*find_alloy_attribute(block_at(process.body, 1).body, "expression"),
              str(R"(^(?P<ts>\S+)\s+(?P<msg>.*)$)"));
    EXPECT_EQ(find_alloy_attribute(process.body, "stage"), nullptr);
}

TEST(AlloyParser, RemoteConfigurationToken) {
    EXPECT_EQ(read_remotecfg_bearer_token(samples::kEdgePipeline), "tok-1234");
    // The first block sets it through a call; the second block's string wins.
    EXPECT_EQ(read_remotecfg_bearer_token("remotecfg {\n  bearer_token = sys.env(\"TOKEN\")\n}\n"
                                          "remotecfg \"second\" {\n  bearer_token = \"plain\"\n}\n"),
              "plain");
    EXPECT_EQ(read_remotecfg_bearer_token("remotecfg {\n  url = \"u\"\n}\nother {\n  bearer_token = \"x\"\n}"),
              std::nullopt);
    // Nested blocks and other names are not looked at.
    EXPECT_EQ(read_remotecfg_bearer_token("a {\n  remotecfg {\n    bearer_token = \"x\"\n  }\n}"), std::nullopt);
    EXPECT_EQ(read_remotecfg_bearer_token("remotecfg {\n  bearer_token = \"x\"\n"), std::nullopt);
}

}  // namespace
}  // namespace wm::importers::alloy
