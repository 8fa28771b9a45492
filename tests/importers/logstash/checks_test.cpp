#include <gtest/gtest.h>

#include <string>

#include "wm/importers/logstash/parser.hpp"

namespace {

using namespace wm::importers::logstash;

struct Case {
    const char* text;
    // The error's display text, or nullptr when the configuration passes.
    const char* error;
    bool escapes = false;
};

void expect_checks(const Case& c) {
    auto result = parse_lscl_config(c.text, c.escapes);
    if (c.error == nullptr) {
        EXPECT_TRUE(result.ok()) << c.text << "\n" << (result ? "" : result.error().message());
    } else {
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.error().message(), c.error) << c.text;
    }
}

TEST(LsclChecks, DuplicatePluginIds) {
    const Case cases[] = {
        {R"(filter { a1 { id => "a" } a2 { id => "a" } })", "Config has duplicate Ids: a at line 1, column 27"},
        {R"(input { b1 { id => "a" } } output { s1 { id => 'a' } })", "Config has duplicate Ids: a at line 1, column 37"},
        {R"(filter { a1 { id => "a1" } a2 { id => a1 } })", "Config has duplicate Ids: a1 at line 1, column 28"},
        {R"(filter { a1 { id => 7 } a2 { id => "7" } })", "Config has duplicate Ids: 7 at line 1, column 25"},
        // Inside conditionals the ids still count for the whole file.
        {R"(filter { if [x] { a1 { id => "a" } } else { a2 { id => "a" } } })",
         "Config has duplicate Ids: a at line 1, column 45"},
        // Escapes: with them "a\tb" holds a tab and differs from the raw text.
        {R"(filter { a1 { id => "a\tb" } a2 { id => 'a\tb' } })", "Config has duplicate Ids: a\\tb at line 1, column 30"},
        {R"(filter { a1 { id => "a\tb" } a2 { id => "a	b" } })", nullptr},
        {R"(filter { a1 { id => "a\tb" } a2 { id => "a	b" } })", "Config has duplicate Ids: a\tb at line 1, column 30",
         true},
        // A plugin with two ids enters none; a codec is never id-checked; a
        // hash or array id is no id.
        {R"(filter { a1 { id => "a" id => "b" } a2 { id => "a" } a3 { id => "b" } })", nullptr},
        {R"(input { a1 { id => "a" codec => json { id => "a" } } })", nullptr},
        {R"(filter { a1 { id => ["a"] } a2 { id => ["a"] } })", nullptr},
    };
    for (const Case& c : cases) expect_checks(c);
}

TEST(LsclChecks, CodecsOfInputsAndOutputs) {
    const Case cases[] = {
        {"input { x { codec => json codec => json } }", nullptr},
        {"input { x { codec => json codec => plain } }",
         "Multiple codec blocks found for the input plugin x at line 1, column 27"},
        {R"(output { x { codec => json codec => "json" } })",
         "Multiple codec blocks found for the output plugin x at line 1, column 28"},
        {R"(output { x { codec => "json" codec => 'json' } })",
         "Multiple codec blocks found for the output plugin x at line 1, column 30"},
        // Plugin values are never equal when written at different places.
        {"input { x { codec => json {} codec => json {} } }",
         "Multiple codec blocks found for the input plugin x at line 1, column 30"},
        // The second codec setting is named, whichever one differs.
        {"input { x { codec => a1 codec => a1 codec => b1 } }",
         "Multiple codec blocks found for the input plugin x at line 1, column 25"},
        // Filters, and plugins inside conditionals of a filter, take any codecs.
        {"filter { x { codec => json codec => plain } }", nullptr},
        {"output { if [a] { x { codec => json codec => plain } } }",
         "Multiple codec blocks found for the output plugin x at line 1, column 37"},
    };
    for (const Case& c : cases) expect_checks(c);
}

TEST(LsclChecks, QuotedPluginNamesAndHashKeys) {
    const Case cases[] = {
        {R"(filter { "grok" { } })", R"(Couldn't find any plugin named "grok" at line 1, column 10)"},
        {"output { x { codec => 'json' { } } }", "Couldn't find any plugin named 'json' at line 1, column 23"},
        {"filter { x { h => { ab => 1 ab => 2 } } }",
         "Duplicate keys found in your configuration: [ab] at line 1, column 14"},
        {R"(filter { x { a => 1 h => [{ "k" => 1 "k" => 2 }] } })",
         R"(Duplicate keys found in your configuration: ["k"] at line 1, column 21)"},
        {R"(filter { x { h => { "ab" => 1 ab => 2 } } })", nullptr},
        {R"(filter { x { h => { "ab" => 1 'ab' => 2 } } })", nullptr},
        {"filter { x { h => { ab => { cd => 1 } ef => { cd => 2 } } } }", nullptr},
    };
    for (const Case& c : cases) expect_checks(c);
}

TEST(LsclChecks, NumberForms) {
    const Case cases[] = {
        {"filter { x { n => 0.5 m => -0 o => 00 p => 0777 q => -0.50 r => 10 } }", nullptr},
        {"filter { x { a => 1 n => 5. } }", "invalid number 5. at line 1, column 21"},
        {"filter { x { n => 08 } }", "invalid number 08 at line 1, column 14"},
        {"filter { x { n => [1, -09] } }", "invalid number -09 at line 1, column 14"},
        {"filter { x { h => { 08 => 1 } } }", "invalid number 08 at line 1, column 14"},
        {"filter { x { h => { ab => 5. } } }", "invalid number 5. at line 1, column 14"},
        {"filter { x { c => json { n => 09 } } }", "invalid number 09 at line 1, column 26"},
        // In conditions the number's own position counts.
        {"filter { if [a] == 08 {} }", "invalid number 08 at line 1, column 20"},
        {"filter { if [a] and 5. {} }", "invalid number 5. at line 1, column 21"},
        {"filter { if -09 in [a] {} }", "invalid number -09 at line 1, column 13"},
        {"filter { if ([a] == 1 or 012 == [b]) {} }", nullptr},
        {"filter { if ([a] == 1 or 019 == [b]) {} }", "invalid number 019 at line 1, column 26"},
    };
    for (const Case& c : cases) expect_checks(c);
}

TEST(LsclChecks, BooleanOperatorsAndRegexpMatches) {
    const Case cases[] = {
        {"filter { if [a] xor [b] {} }", nullptr},
        {"filter { if [a] nand [b] {} }", nullptr},
        {"filter { if [a] and [b] or [c] {} }", nullptr},
        {"filter { if ([a] xor [b]) and [c] {} }", nullptr},
        {"filter { if [a] xor [b] and [c] {} }", "Unexpected operator xor: xor and nand cannot be combined with "
                                                 "another boolean operator without parentheses at line 1, column 13"},
        {"filter { if [a] or [b] nand [c] xor [d] {} }",
         "Unexpected operator nand: xor and nand cannot be combined with another boolean operator without "
         "parentheses at line 1, column 13"},
        // Inside a group the group's own condition is named.
        {"filter { if [z] and ([a] or [b] xor [c]) {} }",
         "Unexpected operator xor: xor and nand cannot be combined with another boolean operator without "
         "parentheses at line 1, column 22"},
        {"filter { if [z] {} else if !([a] nand [b] or [c]) {} }",
         "Unexpected operator nand: xor and nand cannot be combined with another boolean operator without "
         "parentheses at line 1, column 30"},
        {"filter { if /x/ =~ \"y\" {} }", "Expected a selector, not a regexp at line 1, column 13"},
        {"filter { if [1] !~ /y/ {} }", nullptr},
        {"filter { if \"s\" =~ /x/ {} }", nullptr},
        {"filter { if 5 =~ /x/ {} }", nullptr},
        {"filter { if [a] and [ 1 ] =~ /x/ {} }", nullptr},  // a selector whose text is " 1 "
        {"filter { if [a] and [[1]] =~ /x/ {} }", "Expected a selector, not an array at line 1, column 13"},
        {"filter { if [a] and fn([b]) =~ /x/ {} }", "Expected a selector, not a method call at line 1, column 13"},
    };
    for (const Case& c : cases) expect_checks(c);
}

}  // namespace
