#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "wm/core/selector.hpp"

namespace wm {
namespace {


TEST(LabelSelectorTextTest, Parses) {
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"", "{}"},
        {" \t ", "{}"},
        {"stage in (prod),!decommissioned",
         R"j({"matchExpressions":[{"key":"stage","operator":"In","values":["prod"]},)j"
         R"j({"key":"decommissioned","operator":"DoesNotExist"}]})j"},
        {"env=prod", R"j({"matchLabels":{"env":"prod"}})j"},
        {"env==prod", R"j({"matchLabels":{"env":"prod"}})j"},
        {"c=d, a=b", R"j({"matchLabels":{"a":"b","c":"d"}})j"},
        {"env=prod,env=dev",
         R"j({"matchExpressions":[{"key":"env","operator":"In","values":["dev"]}],"matchLabels":{"env":"prod"}})j"},
        {"env=", R"j({"matchExpressions":[{"key":"env","operator":"In","values":[""]}]})j"},
        {"tier in (a, b)", R"j({"matchExpressions":[{"key":"tier","operator":"In","values":["a","b"]}]})j"},
        {"tier notin (a)", R"j({"matchExpressions":[{"key":"tier","operator":"NotIn","values":["a"]}]})j"},
        {"a=b in (c)", R"j({"matchLabels":{"a":"b in (c)"}})j"},
        {"count>5", R"j({"matchExpressions":[{"key":"count","operator":"Gt","values":["5"]}]})j"},
        {"count<-3", R"j({"matchExpressions":[{"key":"count","operator":"Lt","values":["-3"]}]})j"},
        {"name~=web-*", R"j({"matchExpressions":[{"key":"name","operator":"Glob","values":["web-*"]}]})j"},
        {"name!~=web-*", R"j({"matchExpressions":[{"key":"name","operator":"NotGlob","values":["web-*"]}]})j"},
        {"a !~= b", R"j({"matchExpressions":[{"key":"a","operator":"NotGlob","values":["b"]}]})j"},
        {"a != b", R"j({"matchExpressions":[{"key":"a","operator":"NotIn","values":["b"]}]})j"},
        {"note=hello world", R"j({"matchLabels":{"note":"hello world"}})j"},
        {"a=(b,c)", R"j({"matchLabels":{"a":"(b,c)"}})j"},
        {"role", R"j({"matchExpressions":[{"key":"role","operator":"Exists"}]})j"},
        {"!role", R"j({"matchExpressions":[{"key":"role","operator":"DoesNotExist"}]})j"},
        {"! role", R"j({"matchExpressions":[{"key":"role","operator":"DoesNotExist"}]})j"},
        {"\xE2\x80\x83role\xC2\xA0", R"j({"matchExpressions":[{"key":"role","operator":"Exists"}]})j"},
    };
    for (const Case& c : cases) {
        Result<LabelSelector> s = LabelSelector::parse(c.text);
        ASSERT_TRUE(s.ok()) << c.text << ": " << s.error();
        EXPECT_EQ(s->to_json_value(), Json::parse(c.json)) << c.text;
    }
}

TEST(LabelSelectorTextTest, Errors) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"a,", "empty term"},
        {",a", "empty term"},
        {"a,,b", "empty term"},
        {"a, ,b", "empty term"},
        {"tier in (a", "unbalanced ("},
        {"a=b)", "unbalanced )"},
        {"a in (b)), c in ((", "unbalanced )"},  // splitting errors come before any term
        {"Role,x in (", "unbalanced ("},
        {"env!=", R"j(term "env!=" needs a value)j"},
        {" n > ", R"j(term "n >" needs a value)j"},
        {"tier in a", R"j(expected (values) in "a")j"},
        {"tier in ()", "empty value in set"},
        {"tier in (a,)", "empty value in set"},
        {"tier in(a)", R"j(invalid label key "tier in(a)")j"},
        {"count>x", "operator Gt needs exactly one integer value"},
        {"count>=5", R"j(invalid label key "count>")j"},
        {"name~=[z-a]", R"j(glob "[z-a]": reversed range z-a)j"},
        {"Role", R"j(invalid label key "Role")j"},
        {"Env=prod", R"j(invalid label key "Env")j"},
        {"!=x", R"j(invalid label key "=x")j"},
        {"!", R"j(invalid label key "")j"},
        {"=x", R"j(invalid label key "")j"},
        {"Tier in (a)", R"j(invalid label key "Tier")j"},
    };
    for (const Case& c : cases) {
        Result<LabelSelector> s = LabelSelector::parse(c.text);
        ASSERT_FALSE(s.ok()) << c.text;
        EXPECT_EQ(s.error(), c.message) << c.text;
    }
}

TEST(LabelSelectorTextTest, Helpers) {
    auto split = split_at_word("tier in (a)", " in ");
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->first, "tier");
    EXPECT_EQ(split->second, "(a)");
    EXPECT_FALSE(split_at_word("tier notin (a)", " in ").has_value());
    EXPECT_FALSE(split_at_word("a=b in (c)", " in ").has_value());

    Result<std::vector<std::string>> values = parse_value_set("( a ,b c, (d )");
    ASSERT_TRUE(values.ok());
    EXPECT_EQ(*values, (std::vector<std::string>{"a", "b c", "(d"}));
    EXPECT_EQ(parse_value_set("(").error(), R"j(expected (values) in "(")j");
}

}  // namespace
}  // namespace wm
