#include "wm/output/visible_text.hpp"

#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/output/fleet_printers.hpp"
#include "wm/output/table.hpp"

namespace wm::output {
namespace {

TEST(VisibleText, EscapesWhatCanDriveATerminalAndNothingElse) {
    struct Case {
        std::string_view text;
        std::string_view shown;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        // Plain text, accents, arrows, wide and combining characters, and a
        // backslash stay as they are.
        {"web-1 (ok) \\x1b", "web-1 (ok) \\x1b"},
        {"caf\u00e9 \u2192 \u6f22\u5b57 e\u0301", "caf\u00e9 \u2192 \u6f22\u5b57 e\u0301"},
        {"", ""},
        // C0 controls and DEL.
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {"a\0b"sv, "a\\x00b"},
        {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        // C1 controls (CSI, NEL), the ends of the range and just past it.
        {"\u009b31m \u0085 \u0080\u009f \u00a0", "\\u{9b}31m \\u{85} \\u{80}\\u{9f} \u00a0"},
        // Bidirectional embeddings, overrides and isolates; the neighbours of
        // both ranges and the plain direction marks are kept.
        {"\u202a\u202e\u2066\u2069", "\\u{202a}\\u{202e}\\u{2066}\\u{2069}"},
        {"\u2029\u202f\u2065\u206a\u200f", "\u2029\u202f\u2065\u206a\u200f"},
        // Bytes that are not UTF-8: one escape per byte, the text around kept.
        {"a\xff" "b", "a\\xffb"},
        {"\xe2\x80", "\\xe2\\x80"},
        {"\x80\xc0\xaf", "\\x80\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(visible_text(c.text), c.shown);
        EXPECT_EQ(visible_width(c.text), utf8::count_scalars(c.shown));
        // Escaping what is shown changes nothing: no double escapes.
        EXPECT_EQ(visible_text(c.shown), c.shown);
        std::string appended = "x";
        append_visible_text(appended, c.text);
        EXPECT_EQ(appended, "x" + std::string(c.shown));
    }
}

TEST(VisibleText, BlocksKeepTheirLinesAndTabs) {
    EXPECT_EQ(visible_lines("[agent]\n\tinterval = \"10s\"\r\n"), "[agent]\n\tinterval = \"10s\"\r\n");
    EXPECT_EQ(visible_lines("a\rb\x1b[2J\u202e\xff\n\r"), "a\\rb\\x1b[2J\\u{202e}\\xff\n\\r");
}

TEST(VisibleText, ReplacedLinesKeepLineFeedsAndTabsOnly) {
    struct Case {
        std::string_view text;
        std::string_view shown;
    };
    const Case cases[] = {
        {"caf\u00e9\n\tx\n", "caf\u00e9\n\tx\n"},
        // A carriage return goes even before a line feed; so do C1 controls
        // and direction overrides.
        {"a\r\nb\rc", "a\uFFFD\nb\uFFFDc"},
        {"\u009b2J\u202eabc", "\uFFFD2J\uFFFDabc"},
        // Bytes that are not UTF-8, a lone CSI byte among them.
        {"a\x9b" "2J\xe2\x80", "a\uFFFD2J\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(lines_with_controls_replaced(c.text), c.shown);
    }
}

TEST(VisibleText, AConfigurationFileIsEscapedOnATerminalOnly) {
    // Piped or redirected, the file keeps its bytes; on a terminal its lines
    // stay and its escape sequences are shown.
    const Json reply = json::parse(R"({"content": "[agent]\n\tname = \"\u001b]0;owned\u0007\"\r\n"})").value();
    for (bool terminal : {false, true}) {
        OutputContext ctx;
        auto writer = std::make_unique<StringWriter>();
        StringWriter* text = writer.get();
        ctx.stdout_writer = std::move(writer);
        ctx.stdout_is_terminal = terminal;
        print_agent_config(ctx, reply);
        EXPECT_EQ(text->text, terminal ? "[agent]\n\tname = \"\\x1b]0;owned\\x07\"\r\n"
                                       : "[agent]\n\tname = \"\x1b]0;owned\x07\"\r\n");
    }
}

TEST(VisibleText, TablesAndDetailLinesShowEscapesAndMeasureThem) {
    // A line feed cannot forge a row, and the columns after an escaped cell
    // stay aligned on the escaped form.
    EXPECT_EQ(format_table({"NAME", "KIND"}, {{"a\nb  evil", "x"}, {"\x1b[2J", "y"}, {"c", "z\t"}}),
              "NAME        KIND\n"
              "a\\nb  evil  x\n"
              "\\x1b[2J     y\n"
              "c           z\\t\n");
    EXPECT_EQ(format_field_lines({{"name", "web\x07\u202e"}, {"k\x1b", "v"}}),
              "name:  web\\x07\\u{202e}\n"
              "k\\x1b: v\n");
}

}  // namespace
}  // namespace wm::output
