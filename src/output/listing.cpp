#include "wm/output/listing.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// Output goes out in pieces of about this size, not as one text.
constexpr std::size_t kWriteSize = std::size_t{1} << 16;

// Text on its way to standard output: written whenever a piece is full.
class Spool {
public:
    explicit Spool(const OutputContext& ctx) : ctx_(ctx) {}
    std::string& text() { return text_; }
    void spill() {
        if (text_.size() >= kWriteSize) flush();
    }
    void flush() {
        if (!text_.empty()) ctx_.write_str(text_);
        text_.clear();
    }
    // `bytes` as they are, after what is waiting.
    void write(std::string_view bytes) {
        if (text_.size() + bytes.size() < kWriteSize) {
            text_ += bytes;
            return;
        }
        flush();
        ctx_.write_str(bytes);
    }

private:
    const OutputContext& ctx_;
    std::string text_;
};

// The row indexes of `rows` in the table's order.
std::vector<std::size_t> table_order(const ListingTable& table, const TableRows& rows) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (table.before) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return table.before(rows, a, b); });
    }
    return order;
}

// The header line and the rows, `spill` called after each line.
template <class Spill>
void write_table(const ListingTable& table, const TableRows& rows, std::string& out, Spill&& spill) {
    std::vector<std::size_t> widths = rows.widths();
    widths.resize(table.headers.size(), 0);
    for (std::size_t i = 0; i < table.headers.size(); ++i) {
        widths[i] = std::max(widths[i], visible_width(table.headers[i]));
    }
    write_table_line(widths, table.headers, out);
    std::vector<std::string_view> cells(rows.columns());
    for (std::size_t row : table_order(table, rows)) {
        for (std::size_t c = 0; c < cells.size(); ++c) cells[c] = rows.cell(row, c);
        write_table_line(widths, cells, out);
        spill();
    }
}

void add_rows_of(const ListingTable& table, const Json& list, TableRows& rows) {
    if (!list.is_array()) return;
    for (const Json& item : list) {
        if (!table.keep || table.keep(item)) table.rows(item, rows);
    }
}

}  // namespace

// --- TextBlocks --------------------------------------------------------------

std::string_view TextBlocks::append(std::string_view text) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
        blocks_.emplace_back().reserve(std::max(kBlockSize, text.size()));
    }
    std::string& block = blocks_.back();
    const std::size_t at = block.size();
    block.append(text);
    return std::string_view(block).substr(at, text.size());
}

// --- TableRows ---------------------------------------------------------------

template <class Cells>
void TableRows::add_cells(const Cells& cells) {
    scratch_.clear();
    std::size_t column = 0;
    for (std::string_view cell : cells) {
        if (column == columns_) break;
        widths_[column] = std::max(widths_[column], visible_width(cell));
        scratch_ += cell;
        if (scratch_.size() > std::numeric_limits<std::uint32_t>::max()) throw Error("a table row is too long to show");
        ends_.push_back(static_cast<std::uint32_t>(scratch_.size()));
        ++column;
    }
    for (; column < columns_; ++column) ends_.push_back(static_cast<std::uint32_t>(scratch_.size()));
    starts_.push_back(text_.append(scratch_).data());
}

void TableRows::add(std::initializer_list<std::string_view> cells) { add_cells(cells); }

void TableRows::add(const TableRow& cells) { add_cells(cells); }

std::string_view TableRows::cell(std::size_t row, std::size_t column) const {
    const std::size_t at = row * columns_ + column;
    const std::uint32_t begin = column == 0 ? 0 : ends_[at - 1];
    return std::string_view(starts_[row] + begin, ends_[at] - begin);
}

// --- tables ------------------------------------------------------------------

ListingTable column_listing(const std::vector<TableColumn>& columns) {
    ListingTable table;
    for (const TableColumn& c : columns) table.headers.emplace_back(c.header);
    table.rows = [columns](const Json& item, TableRows& rows) { rows.add(build_table_row(item, columns)); };
    return table;
}

std::string listing_table_text(const ListingTable& table, const TableRows& rows) {
    std::string out;
    write_table(table, rows, out, [] {});
    return out;
}

// --- ListingPrinter ----------------------------------------------------------

ListingPrinter::ListingPrinter(const OutputContext& ctx, ListingTable table)
    : ctx_(ctx), table_(std::move(table)), rows_(table_.headers.size()) {}

ListingPrinter::~ListingPrinter() = default;

void ListingPrinter::add_page(Json& page) {
    if (const Json* items = json::array_member(page, "items")) {
        if (ctx_.json) {
            std::string text;
            for (const Json& item : *items) {
                if (table_.keep && !table_.keep(item)) continue;
                text.clear();
                if (item_count_++ > 0) text += ',';
                text += "\n    ";
                json::append_pretty(text, item, 2);
                items_text_.append(text);
            }
        } else {
            add_rows_of(table_, *items, rows_);
        }
    }
    if (page.is_object()) page.erase("items");
    last_page_ = std::make_unique<Json>(std::move(page));
}

void ListingPrinter::print() {
    Spool out(ctx_);
    if (!ctx_.json) {
        write_table(table_, rows_, out.text(), [&] { out.spill(); });
        out.flush();
        return;
    }
    // The last page with "items" and "next_cursor" in their places among its
    // members (keys in ascending order, as the writer puts them).
    Json page = last_page_ ? std::move(*last_page_) : Json::object();
    page["next_cursor"] = nullptr;
    page["items"] = nullptr;
    std::string& text = out.text();
    text += '{';
    bool first = true;
    for (auto it = page.begin(); it != page.end(); ++it) {
        text += first ? "\n  " : ",\n  ";
        first = false;
        json::append_string_literal(text, it.key());
        text += ": ";
        if (it.key() != "items") {
            json::append_pretty(text, it.value(), 1);
        } else if (item_count_ == 0) {
            text += "[]";
        } else {
            text += '[';
            for (const std::string& block : items_text_.blocks()) out.write(block);
            text += "\n  ]";
        }
        out.spill();
    }
    text += "\n}\n";
    out.flush();
}

// --- one reply -----------------------------------------------------------------

void print_listing(const OutputContext& ctx, const Json& reply, const ListingTable& table) {
    show(ctx, reply, [&](const Json& r) {
        static const Json none;
        const Json* items = json::member(r, "items");
        TableRows rows(table.headers.size());
        add_rows_of(table, items != nullptr ? *items : none, rows);
        return RawView{listing_table_text(table, rows)};
    });
}

}  // namespace wm::output
