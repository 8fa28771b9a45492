#include "wm/importers/alloy/writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printers.hpp"
#include "samples.hpp"
#include "wm/importers/alloy/lexer.hpp"
#include "wm/importers/alloy/parser.hpp"

namespace wm::importers::alloy {
namespace {

using V = AlloyValue;

std::vector<AlloyStatement> parse_body(std::string_view text) {
    Expected<AlloyFile> file = parse_alloy(text);
    EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.error().message());
    return file.ok() ? std::move(file->body) : std::vector<AlloyStatement>{};
}

std::string expr(const V& value, std::size_t depth = 0) {
    std::string out;
    render_alloy_expr(value, depth, out);
    return out;
}

V str(std::string text) { return V::String{std::move(text)}; }

TEST(AlloyWriter, StatementLayout) {
    const std::vector<AlloyStatement> body = parse_body(
        "a = 1\nb.c \"x\" {\n\td = \"e\"\n\tf {}\n\tg = 2\n}\nh = [1, 2]\n// note\n//\n//   indented\ni {}\n");
    EXPECT_EQ(render_alloy_statements(body, 0),
              "a = 1\n"
              "\n"
              "b.c \"x\" {\n"
              "  d = \"e\"\n"
              "\n"
              "  f { }\n"
              "\n"
              "  g = 2\n"
              "}\n"
              "\n"
              "h = [1, 2]\n"
              "\n"
              "// note\n"
              "//\n"
              "//   indented\n"
              "i { }\n");
    EXPECT_EQ(render_alloy_statements(parse_body("a {\n  b {}\n}"), 1), "  a {\n    b { }\n  }\n");
    EXPECT_EQ(render_alloy_statements({}, 0), "");
}

TEST(AlloyWriter, ArraysAndObjects) {
    auto strings = [](std::size_t count, std::size_t letters) {
        V::Array array;
        for (std::size_t i = 0; i < count; ++i) array.items.push_back(str(std::string(letters, 'a')));
        return V(array);
    };
    // Ten texts of 8 bytes, each counted with 2 more: 100 bytes fit one line.
    std::string one_line = "[";
    for (int i = 0; i < 10; ++i) one_line += i == 0 ? R"("aaaaaa")" : R"(, "aaaaaa")";
    EXPECT_EQ(expr(strings(10, 6)), one_line + "]");
    // 110 bytes do not.
    std::string long_form = "[\n";
    for (int i = 0; i < 10; ++i) long_form += "    \"aaaaaaa\",\n";
    long_form += "  ]";
    EXPECT_EQ(expr(strings(10, 7), 1), long_form);

    // Members count with their keys: seven of `kN = "aaaa"` (11 + 2 bytes) fit, eight do not.
    auto members = [](int count) {
        V::Object object;
        for (int i = 0; i < count; ++i) object.members.push_back({"k" + std::to_string(i), str("aaaa")});
        return V(object);
    };
    EXPECT_EQ(expr(members(7)), R"({ k0 = "aaaa", k1 = "aaaa", k2 = "aaaa", k3 = "aaaa", k4 = "aaaa", )"
                                R"(k5 = "aaaa", k6 = "aaaa" })");
    std::string eight = "{\n";
    for (int i = 0; i < 8; ++i) eight += "  k" + std::to_string(i) + " = \"aaaa\",\n";
    EXPECT_EQ(expr(members(8)), eight + "}");

    const std::vector<std::pair<V, std::string>> cases = {
        {V::Array{}, "[]"},
        {V::Object{}, "{}"},
        {V::Array{{V::Null{}, V::Bool{true}, V::Number{"-1.5"}, V::Ref{{"a", "b"}}}}, "[null, true, -1.5, a.b]"},
        {V::Object{{{"a", V::Number{"1"}}, {"b-c", str("x")}}}, R"({ a = 1, "b-c" = "x" })"},
        // One object inside makes an array one element per line, however short.
        {V::Array{{V::Object{{{"k", str("v")}}}}}, "[\n  { k = \"v\" },\n]"},
        {V::Object{{{"list", V::Array{{V::Number{"1"}}}}, {"n", V::Number{"2"}}}}, "{\n  list = [1],\n  n = 2,\n}"},
        {V::Array{{V::Array{{V::Object{}}}}}, "[\n  [\n    {},\n  ],\n]"},
        {V::Raw{"f(a,\n\tb)", {{"a"}, {"b"}}}, "f(a,\n\tb)"},
    };
    for (const auto& [value, want] : cases) EXPECT_EQ(expr(value), want) << want;
}

TEST(AlloyWriter, ObjectKeys) {
    for (std::string_view bare : {"a", "a_1", "_x", "café"}) EXPECT_EQ(render_alloy_object_key(bare), bare);
    const std::vector<std::pair<std::string, std::string>> quoted = {
        {"true", R"("true")"}, {"false", R"("false")"}, {"null", R"("null")"},
        {"", R"("")"},         {"a-b", R"("a-b")"},     {"1a", R"("1a")"},
        {"a.b", R"("a.b")"},
    };
    for (const auto& [key, want] : quoted) EXPECT_EQ(render_alloy_object_key(key), want) << key;
}

TEST(AlloyWriter, StringLiterals) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain é 😀", "\"plain é 😀\""},
        {"\x01", R"("\x01")"},
        {"\t\n\r\"\\", R"("\t\n\r\"\\")"},
        {"\x1f\x7f", R"("\x1f\x7f")"},
        {std::string("\0", 1), R"("\x00")"},
        {"\u0085\u009f\u2028\u2029\ufeff", R"("\u0085\u009f\u2028\u2029\ufeff")"},
        {"// not a comment", R"("// not a comment")"},
    };
    for (const auto& [text, want] : cases) {
        EXPECT_EQ(quote_alloy_string(text), want) << text;
        // The literal reads back as the text.
        Expected<AlloyLexed> lexed = lex_alloy(want);
        ASSERT_TRUE(lexed.ok()) << want;
        EXPECT_EQ(lexed->tokens[0].text, text) << want;
    }
}

TEST(AlloyWriter, TextReadsBackAsTheSameTree) {
    // Expression text is kept as written, tabs inside it included.
    const std::string tabbed = "a {\n\tx = f(\"\\t\",\t`raw\ttab`)\n}\n";
    EXPECT_EQ(render_alloy_statements(parse_body(tabbed), 0), "a {\n  x = f(\"\\t\",\t`raw\ttab`)\n}\n");

    for (std::string_view sample : {samples::kEdgePipeline, samples::kDeclaredModule, std::string_view(tabbed)}) {
        const std::vector<AlloyStatement> body = parse_body(sample);
        const std::string text = render_alloy_statements(body, 0);
        EXPECT_EQ(parse_body(text), body) << text;
    }
}

}  // namespace
}  // namespace wm::importers::alloy
