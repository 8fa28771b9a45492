#include "wm/importers/alloy/writer.hpp"

#include <cstdio>

#include "wm/core/utf8.hpp"
#include "wm/importers/alloy/lexer.hpp"

namespace wm::importers::alloy {

namespace {

// A one-line array or object may hold this many bytes of elements, each
// counted with the two bytes of its separator.
constexpr std::size_t kOneLineBudget = 100;

void indent(std::string& out, std::size_t depth) { out.append(2 * depth, ' '); }

std::string expr_text(const AlloyValue& value, std::size_t depth) {
    std::string text;
    render_alloy_expr(value, depth, text);
    return text;
}

void render_statement(const AlloyStatement& statement, std::size_t depth, std::string& out) {
    if (const AlloyAttribute* attribute = statement.attribute()) {
        indent(out, depth);
        out += attribute->name;
        out += " = ";
        render_alloy_expr(attribute->value, depth, out);
        out += '\n';
        return;
    }
    const AlloyBlock& block = *statement.block();
    for (const std::string& comment : block.comments) {
        indent(out, depth);
        out += comment.empty() ? "//" : "// " + comment;
        out += '\n';
    }
    indent(out, depth);
    out += alloy_block_name(block);
    if (block.label) {
        out += ' ';
        out += quote_alloy_string(*block.label);
    }
    if (block.body.empty()) {
        out += " { }\n";
        return;
    }
    out += " {\n";
    out += render_alloy_statements(block.body, depth + 1);
    indent(out, depth);
    out += "}\n";
}

// "[]" or "{}" when empty; "[a, b]" or "{ k = v }" when every item is a scalar
// and the items fit the budget; otherwise one item per line, each followed by ",".
void render_items(const std::vector<std::string>& texts, bool all_scalar, bool object, std::size_t depth,
                  std::string& out) {
    if (texts.empty()) {
        out += object ? "{}" : "[]";
        return;
    }
    std::size_t total = 0;
    for (const std::string& t : texts) total += t.size() + 2;
    if (all_scalar && total <= kOneLineBudget) {
        out += object ? "{ " : "[";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i > 0) out += ", ";
            out += texts[i];
        }
        out += object ? " }" : "]";
        return;
    }
    out += object ? "{\n" : "[\n";
    for (const std::string& t : texts) {
        indent(out, depth + 1);
        out += t;
        out += ",\n";
    }
    indent(out, depth);
    out += object ? '}' : ']';
}

}  // namespace

std::string render_alloy_statements(const std::vector<AlloyStatement>& statements, std::size_t depth) {
    std::string out;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const bool blank_before =
            i > 0 && (statements[i].block() != nullptr || statements[i - 1].block() != nullptr);
        if (blank_before) out += '\n';
        render_statement(statements[i], depth, out);
    }
    return out;
}

void render_alloy_expr(const AlloyValue& value, std::size_t depth, std::string& out) {
    if (value.is<AlloyValue::Null>()) {
        out += "null";
    } else if (const auto* b = value.get_if<AlloyValue::Bool>()) {
        out += b->value ? "true" : "false";
    } else if (const auto* number = value.get_if<AlloyValue::Number>()) {
        out += number->text;
    } else if (const auto* string = value.get_if<AlloyValue::String>()) {
        out += quote_alloy_string(string->text);
    } else if (const auto* ref = value.get_if<AlloyValue::Ref>()) {
        for (std::size_t i = 0; i < ref->path.size(); ++i) {
            if (i > 0) out += '.';
            out += ref->path[i];
        }
    } else if (const auto* raw = value.get_if<AlloyValue::Raw>()) {
        out += raw->text;
    } else if (const auto* array = value.get_if<AlloyValue::Array>()) {
        std::vector<std::string> texts;
        bool all_scalar = true;
        for (const AlloyValue& item : array->items) {
            all_scalar = all_scalar && item.is_scalar();
            texts.push_back(expr_text(item, depth + 1));
        }
        render_items(texts, all_scalar, false, depth, out);
    } else if (const auto* object = value.get_if<AlloyValue::Object>()) {
        std::vector<std::string> texts;
        bool all_scalar = true;
        for (const AlloyMember& member : object->members) {
            all_scalar = all_scalar && member.value.is_scalar();
            texts.push_back(render_alloy_object_key(member.key) + " = " + expr_text(member.value, depth + 1));
        }
        render_items(texts, all_scalar, true, depth, out);
    }
}

std::string quote_alloy_string(std::string_view text) {
    std::string out = "\"";
    utf8::for_each(text, [&](char32_t c, std::size_t, std::size_t) {
        char buf[16];
        switch (c) {
            case U'\t': out += "\\t"; return;
            case U'\n': out += "\\n"; return;
            case U'\r': out += "\\r"; return;
            case U'"': out += "\\\""; return;
            case U'\\': out += "\\\\"; return;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
            out += buf;
        } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF) {
            std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            utf8::append(out, c);
        }
    });
    out += '"';
    return out;
}

std::string render_alloy_object_key(std::string_view key) {
    if (is_alloy_identifier(key) && key != "null" && key != "true" && key != "false") return std::string(key);
    return quote_alloy_string(key);
}

}  // namespace wm::importers::alloy
