#pragma once
// The row path of listing commands: what a listing keeps of its pages until
// it prints. A listing is printed only once every page is in (a page that
// fails prints nothing, and the table's columns are as wide as the widest
// cell of any page), but it keeps only what it prints: in table mode the cell
// texts of each page's rows, in one arena; under --output json the pretty
// text of each item as it will stand in the output. A page's tree is dropped
// as soon as its rows are taken.
//
//   ListingTable hosts_listing() { return column_listing(kHostColumns); }
//
//   // the command, over every page of /api/v1/hosts:
//   call.print_listing(path, output::hosts_listing());
//   // a printer of one reply that holds a listing:
//   print_listing(ctx, reply, hosts_listing());
//
// The output is the same as that of the merged listing (api_list_all) shown
// as a list view: the table, or the last page with the items of every page
// and "next_cursor" null as pretty JSON.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/table.hpp"

namespace wm::output {

// Texts appended one after another into blocks that never move: a view of
// an appended text stays valid as long as the blocks live.
class TextBlocks {
public:
    std::string_view append(std::string_view text);
    const std::vector<std::string>& blocks() const { return blocks_; }

private:
    std::vector<std::string> blocks_;
};

// Rows of a table, each of a fixed number of cells, kept as their texts in
// one arena: a row costs its text, a pointer and four bytes per cell. The
// widths of the columns (visible_width) over every row are kept as rows come.
class TableRows {
public:
    explicit TableRows(std::size_t columns) : columns_(columns), widths_(columns, 0) {}

    std::size_t columns() const { return columns_; }
    std::size_t size() const { return starts_.size(); }

    // One row; missing cells are empty, cells past the column count are dropped.
    void add(std::initializer_list<std::string_view> cells);
    void add(const TableRow& cells);

    std::string_view cell(std::size_t row, std::size_t column) const;
    const std::vector<std::size_t>& widths() const { return widths_; }

private:
    template <class Cells>
    void add_cells(const Cells& cells);

    std::size_t columns_;
    TextBlocks text_;
    std::string scratch_;
    std::vector<const char*> starts_;  // each row's text
    std::vector<std::uint32_t> ends_;  // each cell's end, from its row's start
    std::vector<std::size_t> widths_;
};

// How a listing shows as a table.
struct ListingTable {
    std::vector<std::string> headers;
    // Adds the rows of one item of the listing: none, one or several, of
    // headers.size() cells each.
    std::function<void(const Json& item, TableRows& rows)> rows;
    // The order of the table when it is not the listing's: a strict weak
    // order of two rows given by index. Rows that order equal keep the
    // listing's order. None: the listing's order.
    std::function<bool(const TableRows& rows, std::size_t a, std::size_t b)> before;
    // The items the listing shows, table and JSON alike; none: every item.
    std::function<bool(const Json& item)> keep;
};

// The columns over each item (build_table_row), one row per item.
ListingTable column_listing(const std::vector<TableColumn>& columns);

// The table of `rows` under `headers`, as format_table writes it, in the
// table's order.
std::string listing_table_text(const ListingTable& table, const TableRows& rows);

// A listing arriving page by page, printed once at the end.
class ListingPrinter {
public:
    ListingPrinter(const OutputContext& ctx, ListingTable table);
    ~ListingPrinter();
    ListingPrinter(const ListingPrinter&) = delete;
    ListingPrinter& operator=(const ListingPrinter&) = delete;

    // The next page (a JSON object); its "items" are taken when they are an
    // array, the rest of the page is kept only while it is the last one.
    void add_page(Json& page);
    // Writes the listing: the table, or under --output json the last page
    // with every page's items and "next_cursor" null.
    void print();

private:
    const OutputContext& ctx_;
    ListingTable table_;
    TableRows rows_;
    TextBlocks items_text_;  // --output json: each item as "\n    {pretty item}" and a comma between
    std::size_t item_count_ = 0;
    std::unique_ptr<Json> last_page_;  // the last page without its items
};

// The listing in one reply (its "items"): the table, or the reply unchanged
// under --output json (`keep` leaves items out of the table only).
void print_listing(const OutputContext& ctx, const Json& reply, const ListingTable& table);

}  // namespace wm::output
