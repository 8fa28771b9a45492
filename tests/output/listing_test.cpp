// The row path of listings against the merged listing shown as a list view:
// the same bytes, table and JSON, over pages of odd records.

#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/output/fleet_printers.hpp"
#include "wm/output/listing.hpp"
#include "wm/output/monitor.hpp"
#include "wm/output/runner.hpp"
#include "wm/output/views.hpp"

namespace wm::output {
namespace {

Json parse(std::string_view text) { return json::parse(text).value(); }

// What the listing commands printed before: every page merged into the last
// one (as api_list_all does), then shown whole.
Json merged(const std::vector<Json>& pages) {
    Json items = Json::array();
    for (const Json& page : pages) {
        if (const Json* list = json::array_member(page, "items")) {
            for (const Json& item : *list) items.push_back(item);
        }
    }
    Json last = pages.back();
    last["items"] = std::move(items);
    last["next_cursor"] = nullptr;
    return last;
}

std::string row_path(std::vector<Json> pages, const ListingTable& table, bool json_mode) {
    OutputContext ctx;
    auto writer = std::make_unique<StringWriter>();
    StringWriter* out = writer.get();
    ctx.stdout_writer = std::move(writer);
    ctx.json = json_mode;
    ListingPrinter printer(ctx, table);
    for (Json& page : pages) printer.add_page(page);
    printer.print();
    return out->text;
}

// Agents with missing members, members of the wrong type, items that are not
// objects, text that must be escaped and wide characters; a middle page whose
// "items" is not a list and a last page with members of its own.
std::vector<Json> odd_pages() {
    return {
        parse(R"({"items": [
            {"host_name": "web-1", "kind": "vector", "version": "0.38.0", "health": "healthy", "sync": "out_of_sync",
             "sync_reason": "reload_failed", "desired": {"revision": 12}, "applied": {"revision": 11},
             "pending_approval": true, "quarantined": true},
            {"host_name": 5, "kind": null, "version": ["1", 2], "health": {"a": 1, "b": [true]}, "sync": "",
             "sync_reason": 7, "desired": {"revision": "12"}, "applied": {"revision": 1.5},
             "pending_approval": "true", "quarantined": 1},
            null, 3, "text", [], {}
          ], "next_cursor": "2", "total": 1})"),
        parse(R"({"items": {"host_name": "not a list"}, "next_cursor": "3"})"),
        parse(R"({"next_cursor": "4"})"),
        parse(R"({"items": [
            {"host_name": "\u001b[2Jhost\nforged  row", "kind": "t\u00e9l\u00e9graf", "version": "\u202eevil",
             "health": "\u6b63\u5e38", "desired": {"display_name": "x"}, "applied": null},
            {"host_name": "last", "version": 1e300, "health": -0.0, "sync": "a\tb  "}
          ], "next_cursor": null, "total": 9, "a": {"z": [1, {}], "b": []}, "z": "end"})"),
    };
}

TEST(ListingRowPath, AgentsMatchTheMergedListing) {
    const std::vector<Json> pages = odd_pages();
    const Json all = merged(pages);
    EXPECT_EQ(row_path(pages, agents_listing(), false),
              render(ListView{agent_table_headers(), agent_table_rows(all["items"]), {}}));
    EXPECT_EQ(row_path(pages, agents_listing(), true), json_text(all));
}

TEST(ListingRowPath, ColumnTablesMatchTheMergedListing) {
    // Pointer fields and time fields, over the same odd pages.
    std::vector<Json> pages = odd_pages();
    pages.front()["items"].push_back(parse(R"({"name": "m", "runners": {"total": 3, "failed": [1]},
                                               "last_run_at": "2024-05-01T12:34:56.789Z", "interval": "5m"})"));
    const Json all = merged(pages);
    for (const std::vector<TableColumn>* columns : {&monitor_list_columns(), &monitor_run_columns()}) {
        EXPECT_EQ(row_path(pages, column_listing(*columns), false), render(items_view(all, *columns)));
    }
}

TEST(ListingRowPath, RunnerTableIsSortedOverEveryPage) {
    // Pools spread over pages, "-" and a missing pool after every other pool.
    std::vector<Json> pages;
    const char* pools[] = {"\"eu\"", "\"-\"", "null", "\"ap\"", "3", "\"eu\""};
    for (int p = 0; p < 3; ++p) {
        Json page = parse(R"({"items": [], "next_cursor": "n"})");
        for (int i = 0; i < 6; ++i) {
            const int n = p * 6 + i;
            page["items"].push_back(parse(R"({"host_name": "r)" + std::to_string((n * 7) % 5) + R"(", "labels": {"pool": )" +
                                          pools[(n + p) % 6] + R"(}, "runner": {"online": )" +
                                          (n % 2 ? "true" : "false") + "}}"));
        }
        pages.push_back(std::move(page));
    }
    pages.back()["next_cursor"] = nullptr;
    const Json all = merged(pages);
    for (const std::optional<std::string>& group : {std::optional<std::string>("pool"), std::optional<std::string>()}) {
        std::vector<RunnerRow> rows;
        for (const Json& agent : all["items"]) {
            rows.push_back(runner_list_row(agent, group ? std::optional<std::string_view>(*group) : std::nullopt));
        }
        sort_runner_rows(rows);
        std::vector<TableRow> cells;
        for (RunnerRow& row : rows) cells.push_back(std::move(row.cells));
        const ListingTable table = runner_listing(group);
        EXPECT_EQ(row_path(pages, table, false), format_table(table.headers, cells)) << group.value_or("no group");
    }
}

TEST(ListingRowPath, LongListingsSpanManyBlocks) {
    // Enough rows and item text to fill several arena blocks, with cells of
    // every length so that a row never sits at a fixed offset.
    std::vector<Json> pages;
    for (int p = 0; p < 3; ++p) {
        Json page = Json::object();
        page["items"] = Json::array();
        for (int i = 0; i < 4000; ++i) {
            const int n = p * 4000 + i;
            Json agent = Json::object();
            agent["host_name"] = "host-" + std::string(static_cast<std::size_t>(n % 151), 'x') + (n % 5 ? "" : "\xce") +
                                 std::to_string(n);
            agent["kind"] = n % 3 ? "vector" : "telegraf";
            agent["desired"] = {{"revision", n}};
            agent["labels"] = {{"n", n}, {"text", std::string(static_cast<std::size_t>(n % 17), 'y')}};
            page["items"].push_back(std::move(agent));
        }
        page["next_cursor"] = p < 2 ? Json("c" + std::to_string(p)) : Json(nullptr);
        pages.push_back(std::move(page));
    }
    const Json all = merged(pages);
    EXPECT_EQ(row_path(pages, agents_listing(), false),
              render(ListView{agent_table_headers(), agent_table_rows(all["items"]), {}}));
    EXPECT_EQ(row_path(pages, agents_listing(), true), json_text(all));
}

TEST(ListingRowPath, NoPageAtAllIsAnEmptyListing) {
    EXPECT_EQ(row_path({}, agents_listing(), false), "HOST  KIND  VERSION  HEALTH  SYNC  DESIRED  APPLIED  FLAGS\n");
    EXPECT_EQ(row_path({}, agents_listing(), true), "{\n  \"items\": [],\n  \"next_cursor\": null\n}\n");
}

}  // namespace
}  // namespace wm::output
