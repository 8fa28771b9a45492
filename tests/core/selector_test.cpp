#include "wm/core/selector.hpp"
#include "wm/core/quoted.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace wm {
namespace {

Json j(const char* text) { return Json::parse(text); }

using Values = std::vector<std::string>;

TEST(LabelKeyTest, Rule) {
    const std::string max(128, 'a');
    for (const std::string& key : {std::string("a"), std::string("0"), std::string("a/b.c_d-e"),
                                   std::string("host.name"), max}) {
        EXPECT_TRUE(check_label_key(key).ok()) << key;
    }
    for (const std::string& key : {std::string(""), std::string("-a"), std::string("a-"),
                                   std::string("a_"), std::string("Env"), std::string("a b"),
                                   std::string("é"), max + "a"}) {
        Result<void> r = check_label_key(key);
        ASSERT_FALSE(r.ok()) << key;
        EXPECT_EQ(r.error(), "invalid label key " + wm::quoted(key));
    }
    EXPECT_EQ(check_label_key("Env").error(), R"(invalid label key "Env")");
    EXPECT_EQ(check_label_key("a\tb").error(), R"(invalid label key "a\tb")");
}

TEST(SelectorRequirementTest, MakeChecksOperandThenKey) {
    struct Case {
        std::string key;
        std::string op;
        Values values;
        std::string message;  // empty: accepted
    };
    const Case cases[] = {
        {"tier", "In", {"a", "a", ""}, ""},
        {"tier", "NotIn", {"a"}, ""},
        {"tier", "Exists", {}, ""},
        {"tier", "DoesNotExist", {}, ""},
        {"tier", "Glob", {"web-*", "[a-c]?"}, ""},
        {"tier", "Gt", {"-007"}, ""},
        {"tier", "Lt", {"123456789012345678901234567890"}, ""},
        {"tier", "in", {"a"}, R"(unknown operator "in")"},
        {"tier", "In", {}, "operator In needs at least one value"},
        {"tier", "NotGlob", {}, "operator NotGlob needs at least one value"},
        {"tier", "Exists", {"x"}, "operator Exists takes no values"},
        {"tier", "DoesNotExist", {""}, "operator DoesNotExist takes no values"},
        {"tier", "Gt", {}, "operator Gt needs exactly one integer value"},
        {"tier", "Gt", {"1", "2"}, "operator Gt needs exactly one integer value"},
        {"tier", "Lt", {"1.5"}, "operator Lt needs exactly one integer value"},
        {"tier", "Lt", {"+1"}, "operator Lt needs exactly one integer value"},
        {"tier", "Lt", {"-"}, "operator Lt needs exactly one integer value"},
        {"tier", "Lt", {""}, "operator Lt needs exactly one integer value"},
        {"tier", "Lt", {" 1"}, "operator Lt needs exactly one integer value"},
        {"tier", "Glob", {"ok", "[z-a]"}, R"(glob "[z-a]": reversed range z-a)"},
        {"tier", "NotGlob", {"x\\"}, R"(glob "x\\": trailing backslash)"},
        {"Tier", "In", {"a"}, R"(invalid label key "Tier")"},
        {"Tier", "Bogus", {"a"}, R"(unknown operator "Bogus")"},       // operator first
        {"Tier", "Exists", {"a"}, "operator Exists takes no values"},  // then values
    };
    for (const Case& c : cases) {
        Result<SelectorRequirement> req = SelectorRequirement::make(c.key, c.op, c.values);
        if (c.message.empty()) {
            ASSERT_TRUE(req.ok()) << c.op << ": " << req.error();
            EXPECT_EQ(req->key(), c.key);
            EXPECT_EQ(selector_operator_name(req->op()), c.op);
            EXPECT_EQ(req->values(), c.values);
        } else {
            ASSERT_FALSE(req.ok()) << c.op;
            EXPECT_EQ(req.error(), c.message);
        }
    }
}

TEST(LabelSelectorTableTest, Reads) {
    Result<LabelSelector> s = LabelSelector::from_value(j(R"({
        "matchLabels": {"env": "prod", "empty": ""},
        "matchExpressions": [
            {"key": "tier", "operator": "Exists"},
            {"key": "tier", "operator": "Exists", "values": []},
            {"key": "count", "operator": "Gt", "values": [10]},
            {"key": "delta", "operator": "Lt", "values": [-3]},
            {"key": "name", "operator": "Glob", "values": ["web-*"]},
            {"key": "zone", "operator": "In", "values": [""]}
        ]})"));
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(s->match_labels, (LabelMap{{"empty", ""}, {"env", "prod"}}));
    ASSERT_EQ(s->match_expressions.size(), 6u);
    EXPECT_EQ(s->match_expressions[2].values(), Values{"10"});
    EXPECT_EQ(s->match_expressions[3].values(), Values{"-3"});
    EXPECT_EQ(s->match_expressions[4].op(), SelectorOperator::Glob);
    EXPECT_EQ(s->match_expressions[5].values(), Values{""});

    for (const char* empty : {"{}", R"({"matchLabels": {}, "matchExpressions": []})"}) {
        Result<LabelSelector> e = LabelSelector::from_value(j(empty));
        ASSERT_TRUE(e.ok()) << empty;
        EXPECT_TRUE(e->empty());
    }
}

TEST(LabelSelectorTableTest, Errors) {
    struct Case {
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {R"("env=prod")", "selector must be a table"},
        {"[]", "selector must be a table"},
        {R"({"matchLabels": {}, "zone": 1})", R"(unknown selector field "zone")"},
        {R"({"matchLabels": []})", "matchLabels must be a table"},
        {R"({"matchLabels": {"Env": "x"}})", R"(invalid label key "Env")"},
        {R"({"matchLabels": {"env": 1}})", "matchLabels.env must be a string"},
        {R"({"matchExpressions": {}})", "matchExpressions must be an array"},
        {R"({"matchExpressions": ["x"]})", "expression must be a table"},
        {R"({"matchExpressions": [{"operator": "Exists", "note": "x"}]})",
         R"(unknown expression field "note")"},
        {R"({"matchExpressions": [{"operator": "Exists"}]})", "expression needs key"},
        {R"({"matchExpressions": [{"key": 1, "operator": "Exists"}]})", "expression needs key"},
        {R"({"matchExpressions": [{"key": "a"}]})", "expression needs operator"},
        {R"({"matchExpressions": [{"key": "a", "operator": "In", "values": "x"}]})",
         "values must be an array"},
        {R"({"matchExpressions": [{"key": "a", "operator": "Gt", "values": [1.5]}]})",
         "values must be strings"},
        {R"({"matchExpressions": [{"key": "a", "operator": "In", "values": [true]}]})",
         "values must be strings"},
        {R"({"matchExpressions": [{"key": "a", "operator": "In", "values": [null]}]})",
         "values must be strings"},
        {R"({"matchExpressions": [{"key": "tier", "operator": "in", "values": ["a"]}]})",
         R"(unknown operator "in")"},
        {R"({"matchExpressions": [{"key": "tier", "operator": "In"}]})",
         "operator In needs at least one value"},
        {R"({"matchExpressions": [{"key": "tier", "operator": "Exists", "values": ["a"]}]})",
         "operator Exists takes no values"},
        {R"({"matchExpressions": [{"key": "n", "operator": "Gt", "values": ["1", "2"]}]})",
         "operator Gt needs exactly one integer value"},
        // Expressions sort before labels, so their problem is reported first.
        {R"({"matchLabels": {"Env": "x"}, "matchExpressions": [{"key": "a"}]})",
         "expression needs operator"},
    };
    for (const Case& c : cases) {
        Result<LabelSelector> s = LabelSelector::from_value(j(c.value));
        ASSERT_FALSE(s.ok()) << c.value;
        EXPECT_EQ(s.error(), c.message) << c.value;
    }
}

TEST(IntegerTextTest, Compare) {
    struct Case {
        const char* a;
        const char* b;
        std::strong_ordering order;
    };
    const Case cases[] = {
        {"11", "10", std::strong_ordering::greater},
        {"007", "7", std::strong_ordering::equal},
        {"-0", "0", std::strong_ordering::equal},
        {"-000", "0", std::strong_ordering::equal},
        {"-5", "-10", std::strong_ordering::greater},
        {"-1", "0", std::strong_ordering::less},
        {"9", "10", std::strong_ordering::less},
        {"123456789012345678901234567890", "123456789012345678901234567891", std::strong_ordering::less},
        {"-123456789012345678901234567890", "5", std::strong_ordering::less},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(compare_integer_texts(c.a, c.b) == c.order) << c.a << " vs " << c.b;
    }
}

LabelSelector requirement(const char* key, const char* op, Values values) {
    Result<SelectorRequirement> req = SelectorRequirement::make(key, op, std::move(values));
    EXPECT_TRUE(req.ok()) << req.error();
    LabelSelector s;
    s.match_expressions.push_back(std::move(req).value());
    return s;
}

TEST(LabelSelectorMatchTest, Labels) {
    EXPECT_TRUE(LabelSelector{}.matches(LabelMap{}));
    LabelSelector env;
    env.match_labels = {{"env", "prod"}};
    EXPECT_TRUE(env.matches({{"env", "prod"}, {"x", "y"}}));
    EXPECT_FALSE(env.matches({}));
    EXPECT_FALSE(env.matches({{"env", "Prod"}}));

    LabelSelector host;
    host.match_labels = {{"host.name", "Web-01"}};
    EXPECT_TRUE(host.matches({{"host.name", "web-01"}}));
    EXPECT_FALSE(host.matches({{"host.name", "web-011"}}));
    LabelSelector other;
    other.match_labels = {{"host.names", "Web-01"}};
    EXPECT_FALSE(other.matches({{"host.names", "web-01"}}));
}

TEST(LabelSelectorMatchTest, Requirements) {
    struct Case {
        const char* key;
        const char* op;
        Values values;
        const char* label;  // nullptr: absent
        bool expected;
    };
    const std::string thirty(30, '9');
    const Case cases[] = {
        {"env", "In", {"a", "prod"}, "prod", true},
        {"env", "In", {"a"}, "prod", false},
        {"env", "In", {"prod"}, nullptr, false},
        {"env", "In", {"PROD"}, "prod", false},
        {"host.name", "In", {"WEB-01"}, "web-01", true},
        {"env", "NotIn", {"prod"}, nullptr, true},
        {"env", "NotIn", {"prod"}, "prod", false},
        {"env", "NotIn", {"prod"}, "dev", true},
        {"host.name", "NotIn", {"WEB-01"}, "web-01", false},
        {"env", "Exists", {}, "", true},
        {"env", "Exists", {}, nullptr, false},
        {"env", "DoesNotExist", {}, nullptr, true},
        {"env", "DoesNotExist", {}, "x", false},
        {"host.name", "Glob", {"web-*"}, "WEB-07", true},
        {"name", "Glob", {"web-*"}, "WEB-07", false},
        {"name", "Glob", {"db-*", "web-*"}, "web-07", true},
        {"name", "Glob", {"web-*"}, nullptr, false},
        {"name", "NotGlob", {"web-*"}, nullptr, true},
        {"name", "NotGlob", {"web-*"}, "web-1", false},
        {"host.name", "NotGlob", {"web-*"}, "WEB-1", false},
        {"n", "Gt", {"10"}, "11", true},
        {"n", "Gt", {"10"}, thirty.c_str(), true},
        {"n", "Gt", {"10"}, "10", false},
        {"n", "Gt", {"10"}, "010", false},
        {"n", "Gt", {"10"}, "9", false},
        {"n", "Gt", {"10"}, "abc", false},
        {"n", "Gt", {"10"}, "", false},
        {"n", "Gt", {"10"}, "1e3", false},
        {"n", "Gt", {"10"}, " 11", false},
        {"n", "Gt", {"10"}, nullptr, false},
        {"n", "Gt", {"-10"}, "-5", true},
        {"n", "Lt", {"0"}, "-1", true},
        {"n", "Lt", {"0"}, "-0", false},
        {"n", "Lt", {"0"}, nullptr, false},
    };
    for (const Case& c : cases) {
        LabelSelector s = requirement(c.key, c.op, c.values);
        LabelMap labels;
        if (c.label != nullptr) labels[c.key] = c.label;
        EXPECT_EQ(s.matches(labels), c.expected)
            << c.key << " " << c.op << " label " << (c.label ? c.label : "(absent)");
    }
}

TEST(LabelSelectorMatchTest, AllPartsMustHold) {
    Result<LabelSelector> s = LabelSelector::parse("env=prod,tier in (web, db),!legacy");
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_TRUE(s->matches({{"env", "prod"}, {"tier", "db"}}));
    EXPECT_FALSE(s->matches({{"env", "prod"}, {"tier", "db"}, {"legacy", ""}}));
    EXPECT_FALSE(s->matches({{"env", "prod"}, {"tier", "cache"}}));
    EXPECT_FALSE(s->matches({{"env", "dev"}, {"tier", "db"}}));
    // Any label store can be matched through a lookup.
    const std::string prod = "prod", db = "db";
    EXPECT_TRUE(s->matches_lookup([&](const std::string& key) -> const std::string* {
        return key == "env" ? &prod : key == "tier" ? &db : nullptr;
    }));
}

TEST(LabelSelectorJsonTest, Writes) {
    EXPECT_EQ(LabelSelector{}.to_json_value(), Json::object());

    LabelSelector labels;
    labels.match_labels = {{"env", "prod"}};
    EXPECT_EQ(labels.to_json_value(), j(R"({"matchLabels": {"env": "prod"}})"));

    Result<LabelSelector> parsed = LabelSelector::parse("stage in (prod),!decommissioned");
    ASSERT_TRUE(parsed.ok());
    const Json written = parsed->to_json_value();
    EXPECT_EQ(written, j(R"({"matchExpressions": [
        {"key": "stage", "operator": "In", "values": ["prod"]},
        {"key": "decommissioned", "operator": "DoesNotExist"}]})"));
    EXPECT_EQ(written.begin().key(), "matchExpressions");

    EXPECT_EQ(requirement("n", "Gt", {"5"}).to_json_value(),
              j(R"({"matchExpressions": [{"key": "n", "operator": "Gt", "values": ["5"]}]})"));
}

TEST(LabelSelectorJsonTest, RoundTrips) {
    Result<LabelSelector> s = LabelSelector::parse(
        "env=prod,env=prod,name~=web-[0-9]*,x!~=a\\*,n>-007,m<12,!gone,here,tier notin (a, a, b)");
    ASSERT_TRUE(s.ok()) << s.error();
    Result<LabelSelector> again = LabelSelector::from_value(s->to_json_value());
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(*again, *s);
    EXPECT_EQ(again->match_expressions[3].values(), Values{"-007"});
    EXPECT_TRUE(again->matches({{"env", "prod"}, {"name", "web-1x"}, {"x", "a"}, {"n", "0"},
                                {"m", "3"}, {"here", ""}, {"tier", "c"}}));
}

}  // namespace
}  // namespace wm
