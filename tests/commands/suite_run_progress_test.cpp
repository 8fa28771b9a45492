#include <gtest/gtest.h>

#include "wm/commands/suite_run_progress.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

using Widths = std::vector<std::size_t>;

TEST(LiveCaseTable, WidthsComeFromTheHeadersTheLabelsAndTheLastTry) {
    struct Case {
        const char* run;
        Widths widths;
    };
    const Case cases[] = {
        // TEST, RESULT (at least 14), RUNNER, DURATION, MESSAGE.
        {R"({})", {4, 14, 6, 8, 7}},
        {R"({"retries": 0, "cases": [{"test": "ab"}]})", {4, 14, 6, 8, 7}},
        // The longest label; phases and variants count; characters, not bytes.
        {R"({"cases": [{"test": "checkout"}, {"test": "login", "variant": "firefox", "phase": "teardown"}]})",
         {26, 14, 6, 8, 7}},
        {R"({"cases": [{"test": "größe"}]})", {5, 14, 6, 8, 7}},
        // TRY: "3 of 3" and "10 of 10".
        {R"({"retries": 2})", {4, 14, 6, 6, 8, 7}},
        {R"({"retries": 9})", {4, 14, 8, 6, 8, 7}},
        // The last try of the largest count is beyond a signed 64-bit number.
        {R"({"retries": 9223372036854775807})", {4, 14, 42, 6, 8, 7}},
    };
    for (const Case& c : cases) EXPECT_EQ(live_case_table_widths(parse(c.run)), c.widths) << c.run;
}

TEST(LiveCaseTable, FixedWidthRows) {
    const Widths widths{3, 4};
    EXPECT_EQ(format_fixed_width_row({"a", "b", "c"}, widths), "a    b     c\n");
    // A wider cell pushes the rest of its line; a column beyond the widths
    // gets two blanks; trailing blanks go.
    EXPECT_EQ(format_fixed_width_row({"abcdef", "b", "c", "d"}, widths), "abcdef  b     c  d\n");
    EXPECT_EQ(format_fixed_width_row({"a", ""}, widths), "a\n");
    EXPECT_EQ(format_fixed_width_row({"\x1b[2J", "x"}, widths), "\\x1b[2J  x\n");
}

// One command's polls: the header once, before the first line; each retry
// line and each finished row once; a case finished again under a new try
// gets a new row.
TEST(LiveCaseTable, GrowsPollByPoll) {
    const Json start = parse(R"({"retries": 2, "cases": [{"test": "checkout"}, {"test": "b"}]})");
    LiveCaseTable table{live_case_table_widths(start), {}};
    EXPECT_EQ(render_live_case_progress(start, table.printed, table.widths), "");
    EXPECT_EQ(render_live_case_progress(parse(R"({"retries": 2})"), table.printed, table.widths), "");

    const Json second = parse(R"({"retries": 2, "cases": [
        {"test": "checkout", "state": "running", "try": 2,
         "tries": [{"try": 1, "result": "failed", "message": "timeout"}]},
        {"test": "b", "state": "finished", "result": "passed", "try": 1, "runner": {"name": "r1"},
         "duration_ms": 1500}]})");
    EXPECT_EQ(render_live_case_progress(second, table.printed, table.widths),
              "TEST      RESULT          TRY     RUNNER  DURATION  MESSAGE\n"
              "checkout failed (try 1 of 3), retrying: timeout\n"
              "b         passed          1 of 3  r1      1.5s      -\n");
    EXPECT_EQ(render_live_case_progress(second, table.printed, table.widths), "");

    const Json third = parse(R"({"retries": 2, "cases": [
        {"test": "checkout", "state": "finished", "result": "failed", "try": 3,
         "tries": [{"try": 1, "result": "failed", "message": "timeout"}, {"try": 2, "state": "error"}]},
        {"test": "b", "state": "finished", "result": "passed", "try": 1, "runner": {"name": "r1"},
         "duration_ms": 1500},
        {"test": "a-case-first-seen-late", "state": "finished", "result": "passed", "flaky": true,
         "message": "\u001b]0;title\u0007"}]})");
    EXPECT_EQ(render_live_case_progress(third, table.printed, table.widths),
              "checkout error (try 2 of 3), retrying\n"
              "checkout  failed          3 of 3  -       -         -\n"
              "a-case-first-seen-late  passed (flaky)  1 of 3  -       -         \\x1b]0;title\\x07\n");
}

TEST(LiveCaseTable, RetryLinesWithoutRetriesOrNumbers) {
    const Json run = parse(R"({"cases": [{"test": "t", "state": "queued",
        "tries": [{"result": "failed"}, {"try": "x", "state": "lost", "message": 5}, {}]}]})");
    LiveCaseTable table{live_case_table_widths(run), {}};
    // Entries without a number share the key "t#null": the first one shows.
    EXPECT_EQ(render_live_case_progress(run, table.printed, table.widths),
              "TEST  RESULT          RUNNER  DURATION  MESSAGE\n"
              "t failed (try 1 of 1), retrying\n"
              "t lost (try 1 of 1), retrying\n");
}

TEST(WaitingNotes, OneNotePerReasonAndCommand) {
    std::set<std::string> printed;
    const Json busy = parse(R"({"cases": [
        {"test": "a", "waiting": {"reason": "runners", "message": "all runners busy",
            "runners": [{"runner": {"name": "r1"}, "state": "busy"}, {"runner": {"name": "r2"}, "state": "busy"}]}},
        {"test": "b", "waiting": {"reason": "runners", "message": "all runners busy",
            "runners": [{"runner": {"name": "r1"}, "state": "busy"}, {"runner": {"name": "r2"}, "state": "busy"}]}},
        {"test": "c", "waiting": {"reason": "runners", "message": "all runners busy",
            "runners": [{"runner": {"name": "r1"}, "state": "busy"}, {"runner": {"name": "r2"}, "state": "busy"}]}},
        {"test": "d", "waiting": {"reason": "runners", "message": "one is ready",
            "runners": [{"runner": {"name": "r1"}, "state": "busy"}, {"runner": {"name": "r3"}, "state": "ready"}]}},
        {"test": "e", "runner_note": null, "waiting": {"reason": "claimed", "message": "claimed"}},
        {"test": "f", "waiting": {"message": "no reason"}},
        {"test": "g", "waiting": {"reason": "hook", "message": "setup hook runs"}},
        {"test": "h", "variant": "x", "waiting": {"reason": "quota", "message": "over\u001b[31m quota"}},
        {"test": "i", "runner_note": "r9 restarts", "waiting": {"reason": "claimed"}}]})");
    EXPECT_EQ(suite_run_waiting_notes(busy, printed),
              (std::vector<std::string>{"3 cases all runners busy", "g: setup hook runs",
                                        "h [x]: over\\x1b[31m quota", "i: -"}));
    EXPECT_EQ(printed, (std::set<std::string>{"runners:r1=busy,r2=busy", "hook:setup hook runs", "quota",
                                              "claimed:r9 restarts"}));
    EXPECT_TRUE(suite_run_waiting_notes(busy, printed).empty());

    // A runner that changes state, or a hook with a new message, is noted again.
    const Json later = parse(R"({"cases": [
        {"test": "a", "waiting": {"reason": "runners", "message": "r2 is offline",
            "runners": [{"runner": {"name": "r1"}, "state": "busy"}, {"runner": {"name": "r2"}, "state": "offline"}]}},
        {"test": "b", "waiting": {"reason": "runners", "message": "all runners busy",
            "runners": [{"runner": {"name": "r1"}, "state": "busy"}, {"runner": {"name": "r2"}, "state": "busy"}]}},
        {"test": "g", "waiting": {"reason": "hook", "message": "setup hook retries"}}]})");
    EXPECT_EQ(suite_run_waiting_notes(later, printed),
              (std::vector<std::string>{"a: r2 is offline", "g: setup hook retries"}));
    EXPECT_TRUE(suite_run_waiting_notes(parse(R"({"cases": 5})"), printed).empty());
}

TEST(DurationOption, ParsesOrNamesTheOption) {
    Expected<Duration> minutes = parse_duration_option("--timeout", "1m30s");
    ASSERT_TRUE(minutes.ok());
    EXPECT_EQ(minutes.value(), (Duration{90, 0}));

    Expected<Duration> bad = parse_duration_option("--timeout", "5x");
    ASSERT_FALSE(bad.ok());
    EXPECT_TRUE(bad.error().full_text().starts_with("--timeout 5x: ")) << bad.error().full_text();
    EXPECT_EQ(bad.error().kind(), ErrorKind::Usage);
}

}  // namespace
}  // namespace wm::commands
