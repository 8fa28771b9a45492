#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "wm/importers/logstash/parser.hpp"

namespace {

using namespace wm::importers::logstash;

// A pipeline as an operator might keep it: beats and file inputs, grok,
// date and mutate filters under conditionals, two outputs.
constexpr const char* kPipeline = R"(# shipping pipeline
input {
  beats { port => 5044 id => "main-beats" }
  file {
    path => ["/var/log/app/*.log", '/var/log/other.log']
    codec => json { charset => "UTF-8" }
  }
}

filter {
  if [type] == "syslog" and [host] =~ /^web\d+/ {
    grok {
      match => { "message" => "%{SYSLOGLINE}" }
      add_tag => [ "parsed" ]
    }
    date { match => [ "timestamp", "MMM d HH:mm:ss" ] }
  } else if "error" in [tags] {
    mutate { add_field => { "alert" => "yes" } }
  } else {
  }
}

output {
  elasticsearch { hosts => ["http://localhost:9200"] index => "logs-%{+YYYY.MM.dd}" }
  stdout { codec => rubydebug }
}
)";

LsclConfig parse_ok(std::string_view text, bool escapes = false) {
    auto result = parse_lscl_config(text, escapes);
    if (!result) ADD_FAILURE() << "parse failed: " << result.error().message() << "\n" << text;
    return result ? std::move(result).value() : LsclConfig{};
}

std::string parse_error(std::string_view text) {
    auto result = parse_lscl_config(text, false);
    if (result) return "parsed";
    return result.error().message();
}

const LsclPlugin& plugin_at(const std::vector<LsclItem>& items, std::size_t i) {
    return std::get<LsclPlugin>(items.at(i).node);
}

TEST(LsclParser, ReadsAPipelineIntoSectionsPluginsAndBranches) {
    const std::string text = kPipeline;
    LsclConfig config = parse_ok(text);
    ASSERT_EQ(config.sections.size(), 3u);
    EXPECT_EQ(config.sections[0].kind, LsclSectionKind::Input);
    EXPECT_EQ(config.sections[1].kind, LsclSectionKind::Filter);
    EXPECT_EQ(config.sections[2].kind, LsclSectionKind::Output);

    const LsclPlugin& beats = plugin_at(config.sections[0].items, 0);
    EXPECT_EQ(beats.name, "beats");
    EXPECT_EQ(beats.offset, text.find("beats"));
    ASSERT_EQ(beats.settings.size(), 2u);
    EXPECT_EQ(beats.settings[0].name, "port");
    EXPECT_EQ(std::get<LsclNumber>(beats.settings[0].value.node).text, "5044");
    EXPECT_EQ(beats.settings[1].offset, text.find("id =>"));
    const auto& id = std::get<LsclString>(beats.settings[1].value.node);
    EXPECT_EQ(id.content, "main-beats");
    EXPECT_EQ(id.quote, '"');

    const LsclPlugin& file = plugin_at(config.sections[0].items, 1);
    const auto& paths = std::get<LsclArray>(file.settings[0].value.node).elements;
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(std::get<LsclString>(paths[1].node).quote, '\'');
    const auto& codec = std::get<LsclPlugin>(file.settings[1].value.node);
    EXPECT_EQ(codec.name, "json");
    EXPECT_EQ(codec.settings.at(0).name, "charset");

    const auto& branch = std::get<LsclBranch>(config.sections[1].items.at(0).node);
    ASSERT_EQ(branch.clauses.size(), 2u);
    EXPECT_EQ(branch.clauses[0].condition_text, R"([type] == "syslog" and [host] =~ /^web\d+/)");
    EXPECT_EQ(branch.clauses[0].condition_offset, text.find("[type]"));
    ASSERT_EQ(branch.clauses[0].items.size(), 2u);
    const LsclPlugin& grok = plugin_at(branch.clauses[0].items, 0);
    const auto& match = std::get<LsclHash>(grok.settings[0].value.node);
    EXPECT_EQ(std::get<LsclString>(match.entries.at(0).key).content, "message");
    EXPECT_EQ(branch.clauses[1].condition_text, R"("error" in [tags])");
    EXPECT_EQ(plugin_at(branch.clauses[1].items, 0).name, "mutate");
    ASSERT_TRUE(branch.else_items.has_value());
    EXPECT_TRUE(branch.else_items->empty());

    const LsclPlugin& stdout_plugin = plugin_at(config.sections[2].items, 1);
    EXPECT_EQ(std::get<LsclBareword>(stdout_plugin.settings.at(0).value.node).text, "rubydebug");
}

TEST(LsclParser, EmptyAndCommentOnlyTextsHaveNoSections) {
    for (const char* text : {"", " \t\r\n", "# a comment\n\n  # another\r\n", "# no line break at the end"}) {
        EXPECT_TRUE(parse_ok(text).sections.empty()) << text;
    }
}

TEST(LsclParser, GrammarCornersThatParse) {
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"input{}", "no space before the brace"},
        {"filter {} input {} filter {}", "sections repeat in any order"},
        {"filter { x { a => \"b\" c => 1 } }", "one-character setting name with a quoted value"},
        {"filter { x { \"quoted name\" => 1 } }", "quoted setting name"},
        {"filter { if [a] not in [\"x\"] {} }", "not in"},
        {"filter { if [a] not  in [\"x\"] {} }", "not followed by two spaces"},
        {"filter { if [a] {} elseif [b] {} }", "elseif"},
        {"filter { if [a] {} else # note\n if [b] {} }", "else, comment, line break, if"},
        {"filter { if !([a] or [b]) and ![c] {} }", "negated group and negated selector"},
        {"filter { if [a] == -1.5 or [b] != 'x' or [c] <= 2 or [d] >= 3 or [e] < 4 or [f] > 5 {} }", "comparisons"},
        {"filter { if [a] !~ \"x\" or [b] =~ /a\\/b/ {} }", "regexp matches, escaped slash"},
        {"filter { if foo([a], \"x\", 1) {} }", "method call"},
        {"filter { if [a][b][c] {} }", "nested selector"},
        {"filter { x { a => 1 # note\n b => 2 } }", "white space before a comment separates settings"},
        {"filter { x { h => { \"k\" => 1 ab => [1, 2] 3 => { cd => 'e' } } } }", "hash keys of every kind, no commas"},
        {"filter { if { } }", "a plugin named if where no clause starts"},
        {"filter { x { s => \"a\\\"b\" t => 'it\\'s' } }", "escaped quotes"},
    };
    for (const Case& c : cases) {
        auto result = parse_lscl_config(c.text, false);
        EXPECT_TRUE(result.ok()) << c.why << ": " << (result ? "" : result.error().message());
    }
}

TEST(LsclParser, ValueKindsFollowTheOrderedChoice) {
    LsclConfig config = parse_ok(
        "output { x { codec => json a => json { charset => \"UTF-8\" } n => 1 {} q => \"a\\\"b\" r => 'c\\\"d' } }");
    const auto& settings = plugin_at(config.sections[0].items, 0).settings;
    EXPECT_TRUE(std::holds_alternative<LsclBareword>(settings[0].value.node));
    EXPECT_EQ(std::get<LsclPlugin>(settings[1].value.node).name, "json");
    EXPECT_EQ(std::get<LsclPlugin>(settings[2].value.node).name, "1");  // a number before "{" is a plugin name
    EXPECT_EQ(std::get<LsclString>(settings[3].value.node).content, "a\\\"b");
    EXPECT_EQ(std::get<LsclString>(settings[4].value.node).content, "c\\\"d");  // \" does not end a '...' string
}

TEST(LsclParser, BranchShapes) {
    LsclConfig config = parse_ok(
        "filter { if [a] == 1 and [b] == 2 or [c] { } if [x] {} else {} if [y] {} }");
    const auto& items = config.sections[0].items;
    ASSERT_EQ(items.size(), 3u);
    const auto& first = std::get<LsclBranch>(items[0].node);
    EXPECT_EQ(first.clauses.at(0).condition_text, "[a] == 1 and [b] == 2 or [c]");
    EXPECT_FALSE(first.else_items.has_value());
    EXPECT_TRUE(std::get<LsclBranch>(items[1].node).else_items.has_value());
    EXPECT_FALSE(std::get<LsclBranch>(items[2].node).else_items.has_value());

    // Comments inside a condition belong to its text; white space around it does not.
    config = parse_ok("filter { if   [a] # why\n   and [b]   { } }");
    EXPECT_EQ(std::get<LsclBranch>(config.sections[0].items.at(0).node).clauses.at(0).condition_text,
              "[a] # why\n   and [b]");
}

TEST(LsclParser, SyntaxErrorsListWhatWasExpectedAtTheFurthestPoint) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"filter {", R"(Expected one of "#", "'", "if", "}", '"', [ \t\r\n], [A-Za-z0-9_-] at line 1, column 9)"},
        {"input {} x", R"(Expected one of "#", "filter", "input", "output", [ \t\r\n], end of input at line 1, column 10)"},
        {"inputs {", R"(Expected one of "#", "{", [ \t\r\n] at line 1, column 6)"},
        // A comment cut by a lone carriage return, in the middle and at the end.
        {"filter { # c\rx\n }", R"(Expected one of [\n] at line 1, column 13)"},
        {"filter { # c\r", R"(Expected one of [\n] at line 1, column 13)"},
        // One-character barewords and hash keys.
        {"filter { x { a => b } }", R"(Expected one of "#", "{", [ \t\r\n] at line 1, column 21)"},
        {"filter { x { h => { a => 1 } } }", R"(Expected one of [A-Za-z0-9_] at line 1, column 22)"},
        // A comment right after a value ends the settings.
        {"filter { x { a => 1# note\n b => 2 } }", R"(Expected one of "#", "{", "}", [ \t\r\n] at line 2, column 2)"},
        {"filter { x { a => \"abc } }", R"(Expected one of '"' at line 1, column 27)"},
        {"filter { x { a => 'abc } }", R"(Expected one of "'" at line 1, column 27)"},
        {"filter { if [a] =~ /abc {} }", R"(Expected one of '/' at line 1, column 29)"},
        {"filter { if [a] == 1 == 2 { } }",
         R"(Expected one of "#", "and", "nand", "or", "xor", "{", [ \t\r\n] at line 1, column 22)"},
        {"filter { x { a => [1, 2,] } }",
         R"(Expected one of "#", "'", "-", "[", "{", '"', [ \t\r\n], [0-9], [A-Za-z0-9_-], [A-Za-z_] at line 1, column 25)"},
        {"filter { if [a][] == 1 {} }", R"(Expected one of [^\]\[,] at line 1, column 17)"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << c.text;

    // "not" must be followed by a space; a tab does not do.
    EXPECT_NE(parse_error("filter { if [a] not\tin [\"x\"] {} }"), "parsed");
}

TEST(LsclParser, ErrorPositionsCountLinesAndCharacters) {
    // CR LF line ends: the carriage return belongs to the line it ends.
    EXPECT_EQ(parse_error("input {\r\n  x\r\n"), R"(Expected one of "#", "{", [ \t\r\n] at line 3, column 1)");
    EXPECT_EQ(parse_error("input {\r\n  x\r\n}"), R"(Expected one of "#", "{", [ \t\r\n] at line 3, column 1)");
    // A multi-byte character counts as one column.
    EXPECT_EQ(parse_error("input { x { a => \"é\" } } é"),
              R"(Expected one of "#", "filter", "input", "output", [ \t\r\n], end of input at line 1, column 26)");

    auto error = parse_lscl_config("filter {\n  x\n", false);
    ASSERT_FALSE(error.ok());
    const auto* payload = error.error().find_payload<LsclParseError>();
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->line, 3u);
    EXPECT_EQ(payload->column, 1u);
    EXPECT_EQ(payload->offset, 13u);
}

TEST(LsclParser, ErrorAtAnyOffset) {
    const std::string text = "ab\ncdé\n";  // é is two bytes at offsets 5 and 6
    struct Case {
        std::size_t offset, line, column, clamped;
    };
    const Case cases[] = {
        {0, 1, 1, 0}, {2, 1, 3, 2}, {3, 2, 1, 3}, {5, 2, 3, 5},
        {6, 2, 3, 6},   // inside é: the column of é
        {7, 2, 4, 7}, {8, 3, 1, 8}, {99, 3, 1, 8},  // past the end: clamped
    };
    for (const Case& c : cases) {
        LsclParseError error = lscl_error_at(text, c.offset, "m");
        EXPECT_EQ(error.line, c.line) << c.offset;
        EXPECT_EQ(error.column, c.column) << c.offset;
        EXPECT_EQ(error.offset, c.clamped) << c.offset;
    }
    EXPECT_EQ(lscl_error_at(text, 3, "Oops").display(), "Oops at line 2, column 1");
}

std::string repeat(std::string_view piece, std::size_t n) {
    std::string out;
    out.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
}

TEST(LsclParser, NestingIsBoundedAtAHundredLevels) {
    const std::string setting = "filter { x { a => ";
    // 100 nested arrays parse; the 101st level fails where it opens.
    EXPECT_TRUE(parse_lscl_config(setting + repeat("[", 100) + repeat("]", 100) + " } }", false).ok());
    EXPECT_EQ(parse_error(setting + repeat("[", 101) + repeat("]", 101) + " } }"),
              "nesting deeper than 100 levels at line 1, column " + std::to_string(setting.size() + 101));

    // Deep input of every nesting construct fails the same way, without
    // exhausting the stack.
    const std::string deep[] = {
        "filter { " + repeat("if [a] { ", 10000),
        "filter { if [a] {} " + repeat("else { if [a] {} ", 10000),
        setting + repeat("[", 10000),
        setting + repeat("{ ab => ", 10000),
        setting + repeat("c { d => ", 10000),
        "filter { if " + repeat("(", 10000),
        "filter { if " + repeat("!(", 10000),
        "filter { if " + repeat("fn(", 10000),
        "filter { if " + repeat("[", 10000) + " == 1 {} }",
    };
    for (const std::string& text : deep) {
        std::string error = parse_error(text);
        EXPECT_TRUE(error.starts_with("nesting deeper than 100 levels at line 1, column ")) << text.substr(0, 40) << ": " << error;
    }
}

TEST(LsclParser, UnescapingStrings) {
    struct Case {
        const char* raw;
        char quote;
        const char* escaped;
    };
    const Case cases[] = {
        {R"(a\nb)", '"', "a\nb"},
        {R"(\r\t)", '"', "\r\t"},
        {R"(\"\'\\)", '"', "\"'\\"},
        {R"(\')", '"', "'"},  // the string's own quote plays no part
        {R"(\x\é)", '\'', "\\x\\é"},
        {R"(end\)", '"', "end\\"},
        {R"(\\n)", '"', "\\n"},
    };
    for (const Case& c : cases) {
        LsclString s{c.raw, c.quote};
        EXPECT_EQ(unescape_lscl_string(s, true), c.escaped) << c.raw;
        EXPECT_EQ(unescape_lscl_string(s, false), c.raw) << c.raw;
    }
    EXPECT_EQ(unescape_lscl_string(LsclString{R"(a\0b)", '"'}, true), std::string("a\0b", 3));
}

}  // namespace
