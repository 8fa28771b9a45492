#include "wm/output/views.hpp"

#include "wm/core/json.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

namespace {

void append_indented(std::string_view text, std::size_t indent, std::string& out) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        out.append(indent, ' ');
        out.append(text.substr(pos, end - pos));
        out += '\n';
        pos = end + 1;
    }
}

}  // namespace

ListView column_view(const Json& list, const std::vector<TableColumn>& columns) {
    ListView view;
    for (const TableColumn& c : columns) view.headers.emplace_back(c.header);
    if (list.is_array()) {
        for (const Json& item : list) view.rows.push_back(build_table_row(item, columns));
    }
    return view;
}

ListView items_view(const Json& reply, const std::vector<TableColumn>& columns) {
    static const Json none;
    const Json* items = json::member(reply, "items");
    return column_view(items != nullptr ? *items : none, columns);
}

std::string render(const ListView& view) {
    std::string out = format_table(view.headers, view.rows);
    for (const std::string& line : view.footer) {
        append_visible_text(out, line);
        out += '\n';
    }
    return out;
}

std::string render(const DetailView& view) {
    std::string out = format_field_lines(view.fields);
    for (const DetailView::Section& section : view.sections) {
        if (!section.heading.empty()) {
            out += '\n';
            append_visible_text(out, section.heading);
            out += '\n';
        }
        append_indented(section.table, section.indent, out);
        for (const std::string& line : section.lines) {
            out.append(section.indent, ' ');
            append_visible_text(out, line);
            out += '\n';
        }
    }
    return out;
}

std::string render(const TextView& view) {
    std::string out;
    for (const std::string& line : view.lines) {
        append_visible_text(out, line);
        out += '\n';
    }
    return out;
}

std::string json_text(const Json& value) {
    std::string text = json::to_pretty(value);
    text += '\n';
    return text;
}

}  // namespace wm::output
