#include "wm/importers/alloy/parser.hpp"

#include <iterator>
#include <optional>
#include <utility>

#include "wm/core/quoted.hpp"

namespace wm::importers::alloy {

namespace {

// Binding strength of a binary operator, or 0 when the token is none.
int binary_precedence(const AlloyToken& t) {
    if (t.kind != AlloyTokenKind::Punctuation) return 0;
    const std::string& p = t.text;
    if (p == "||") return 1;
    if (p == "&&") return 2;
    if (p == "==" || p == "!=" || p == "<" || p == "<=" || p == ">" || p == ">=") return 3;
    if (p == "+" || p == "-") return 4;
    if (p == "*" || p == "/" || p == "%") return 5;
    if (p == "^") return 6;
    return 0;
}

// The references of an expression that is being folded into a larger one.
std::vector<AlloyPath> take_references(AlloyExpr&& e) {
    if (!e.value) return std::move(e.refs);
    std::vector<AlloyPath> refs;
    collect_value_references(*e.value, refs);
    return refs;
}

void append(std::vector<AlloyPath>& to, std::vector<AlloyPath>&& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

AlloyExpr with_value(AlloyValue value, std::size_t start, std::size_t end) {
    return AlloyExpr{{}, std::move(value), start, end};
}

AlloyExpr without_value(std::vector<AlloyPath> refs, std::size_t start, std::size_t end) {
    return AlloyExpr{std::move(refs), std::nullopt, start, end};
}

constexpr const char* kTooDeep = "nesting deeper than 100 levels";
static_assert(kAlloyMaxNesting == 100, "the message names the bound");

}  // namespace

// One level of nesting for as long as it lives.
class AlloyParser::NestingGuard {
public:
    explicit NestingGuard(int& depth) : depth_(depth) { ++depth_; }
    ~NestingGuard() { --depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool too_deep() const { return depth_ > kAlloyMaxNesting; }

private:
    int& depth_;
};

std::vector<AlloyPath> expr_references(const AlloyExpr& expr) {
    if (!expr.value) return expr.refs;
    std::vector<AlloyPath> refs;
    collect_value_references(*expr.value, refs);
    return refs;
}

AlloyParser::AlloyParser(std::string_view source, AlloyLexed lexed)
    : source_(source), tokens_(std::move(lexed.tokens)), comments_(std::move(lexed.comments)) {
    if (tokens_.empty() || tokens_.back().kind != AlloyTokenKind::EndOfInput) {
        tokens_.push_back({AlloyTokenKind::EndOfInput, {}, source.size(), source.size(), true});
    }
    comment_cursor_ = tokens_.front().start;
}

const AlloyToken& AlloyParser::advance_token() {
    const AlloyToken& t = tokens_[position_];
    if (t.kind != AlloyTokenKind::EndOfInput) ++position_;
    return t;
}

Error AlloyParser::error_at(std::size_t offset, std::string message) const {
    return syntax_error_at(source_, offset, std::move(message)).to_error();
}

Error AlloyParser::error_at_current_token(std::string message) const {
    return error_at(current().start, std::move(message));
}

Expected<AlloyToken> AlloyParser::expect_punct(std::string_view p) {
    if (current().is_punct(p)) return advance_token();
    return error_at_current_token("expected " + std::string(p) + ", got " + describe_token(current()));
}

Expected<std::string> AlloyParser::parse_identifier() {
    if (current().kind != AlloyTokenKind::Identifier) {
        return error_at_current_token("expected an identifier, got " + describe_token(current()));
    }
    return advance_token().text;
}

std::vector<std::string> AlloyParser::header_comments() const {
    std::vector<std::string> texts;
    for (const AlloyComment& c : comments_) {
        if (c.offset >= tokens_.front().start) break;
        texts.push_back(c.text);
    }
    return texts;
}

std::vector<std::string> AlloyParser::take_comments(std::size_t before) {
    std::vector<std::string> texts;
    for (; next_comment_ < comments_.size() && comments_[next_comment_].offset < before; ++next_comment_) {
        if (comments_[next_comment_].offset >= comment_cursor_) texts.push_back(std::move(comments_[next_comment_].text));
    }
    comment_cursor_ = before;
    return texts;
}

Expected<std::vector<AlloyStatement>> AlloyParser::parse_statements(bool block_body) {
    std::vector<AlloyStatement> list;
    while (true) {
        const AlloyToken& t = current();
        if (block_body && t.is_punct("}")) return list;
        if (t.kind == AlloyTokenKind::EndOfInput) {
            if (!block_body) return list;
            return error_at(t.start, "expected }, got end of file");
        }
        if (t.kind != AlloyTokenKind::Identifier) {
            return error_at(t.start, "expected an attribute or a block, got " + describe_token(t));
        }
        if (!list.empty() && !t.newline_before) return error_at(t.start, "expected a newline between statements");
        const std::size_t start = t.start;
        std::vector<std::string> comments = take_comments(start);

        std::vector<std::string> parts;
        do {
            if (!parts.empty()) advance_token();  // the "."
            Expected<std::string> part = parse_identifier();
            if (!part) return part.error();
            parts.push_back(std::move(*part));
        } while (current().is_punct("."));

        if (current().is_punct("=")) {
            if (parts.size() > 1) return error_at(start, "attribute names cannot contain dots");
            advance_token();
            Expected<AlloyExpr> e = parse_expression(0);
            if (!e) return e.error();
            AlloyValue value = e->value ? std::move(*e->value)
                                        : AlloyValue(AlloyValue::Raw{
                                              std::string(source_.substr(e->start, e->end - e->start)),
                                              std::move(e->refs)});
            list.emplace_back(AlloyAttribute{std::move(parts.front()), std::move(value)});
            continue;
        }

        std::optional<std::string> label;
        if (current().kind == AlloyTokenKind::String) {
            if (!is_alloy_identifier(current().text)) {
                return error_at_current_token("expected block label to be a valid identifier, but got " +
                                              quoted(current().text));
            }
            label = advance_token().text;
        }
        Expected<AlloyToken> open = expect_punct("{");
        if (!open) return open.error();
        NestingGuard guard(depth_);
        if (guard.too_deep()) return error_at(open->start, kTooDeep);
        Expected<std::vector<AlloyStatement>> body = parse_statements(true);
        if (!body) return body.error();
        Expected<AlloyToken> close = expect_punct("}");
        if (!close) return close.error();
        list.emplace_back(AlloyBlock{std::move(comments), std::move(parts), std::move(label), std::move(*body)});
    }
}

Expected<AlloyExpr> AlloyParser::parse_expression(int min_precedence) {
    Expected<AlloyExpr> left = parse_unary();
    if (!left) return left;
    while (true) {
        const AlloyToken& op = current();
        const int precedence = binary_precedence(op);
        if (precedence == 0 || precedence < min_precedence) break;
        const bool right_assoc = op.text == "^";
        std::optional<NestingGuard> guard;
        if (right_assoc) {
            guard.emplace(depth_);
            if (guard->too_deep()) return error_at(op.start, kTooDeep);
        }
        advance_token();
        // Only "^" recurses at its own level; the others climb, so their chains
        // loop here instead of nesting.
        Expected<AlloyExpr> right = parse_expression(right_assoc ? precedence : precedence + 1);
        if (!right) return right;
        const std::size_t start = left->start;
        const std::size_t end = right->end;
        std::vector<AlloyPath> refs = take_references(std::move(*left));
        append(refs, take_references(std::move(*right)));
        left = without_value(std::move(refs), start, end);
    }
    return left;
}

Expected<AlloyExpr> AlloyParser::parse_unary() {
    if (current().is_punct("!") || current().is_punct("-")) {
        NestingGuard guard(depth_);
        if (guard.too_deep()) return error_at_current_token(kTooDeep);
        const AlloyToken& op = advance_token();
        Expected<AlloyExpr> operand = parse_unary();
        if (!operand) return operand;
        const std::size_t end = operand->end;
        if (op.text == "-" && operand->value) {
            if (const auto* number = operand->value->get_if<AlloyValue::Number>()) {
                // Built, not copied: "- 5" is the number -5 as well.
                return with_value(AlloyValue::Number{"-" + number->text}, op.start, end);
            }
        }
        return without_value(take_references(std::move(*operand)), op.start, end);
    }
    Expected<AlloyExpr> e = parse_primary();
    if (!e) return e;
    return parse_postfix(std::move(*e));
}

Expected<AlloyExpr> AlloyParser::parse_postfix(AlloyExpr e) {
    while (true) {
        const AlloyToken& t = current();
        if (t.is_punct("(")) {
            NestingGuard guard(depth_);
            if (guard.too_deep()) return error_at(t.start, kTooDeep);
            advance_token();
            const std::size_t start = e.start;
            // A called name is a function, not a reference.
            std::vector<AlloyPath> refs;
            if (!(e.value && e.value->is<AlloyValue::Ref>())) refs = take_references(std::move(e));
            while (!current().is_punct(")")) {
                Expected<AlloyExpr> argument = parse_expression(0);
                if (!argument) return argument;
                append(refs, take_references(std::move(*argument)));
                if (!current().is_punct(")")) {
                    Expected<AlloyToken> comma = expect_punct(",");
                    if (!comma) return comma.error();
                }
            }
            const std::size_t end = advance_token().end;
            e = without_value(std::move(refs), start, end);
        } else if (t.is_punct("[")) {
            NestingGuard guard(depth_);
            if (guard.too_deep()) return error_at(t.start, kTooDeep);
            advance_token();
            Expected<AlloyExpr> index = parse_expression(0);
            if (!index) return index;
            Expected<AlloyToken> close = expect_punct("]");
            if (!close) return close.error();
            const std::size_t start = e.start;
            std::vector<AlloyPath> refs = take_references(std::move(e));
            append(refs, take_references(std::move(*index)));
            e = without_value(std::move(refs), start, close->end);
        } else if (t.is_punct(".")) {
            advance_token();
            Expected<std::string> name = parse_identifier();
            if (!name) return name.error();
            const std::size_t name_end = tokens_[position_ - 1].end;
            if (e.value) {
                if (auto* ref = std::get_if<AlloyValue::Ref>(&e.value->node)) {
                    ref->path.push_back(std::move(*name));
                    e.end = name_end;
                    continue;
                }
            }
            const std::size_t start = e.start;
            e = without_value(take_references(std::move(e)), start, name_end);
        } else {
            return e;
        }
    }
}

Expected<AlloyExpr> AlloyParser::parse_primary() {
    const AlloyToken& t = advance_token();
    switch (t.kind) {
        case AlloyTokenKind::Identifier:
            if (t.text == "null") return with_value(AlloyValue::Null{}, t.start, t.end);
            if (t.text == "true") return with_value(AlloyValue::Bool{true}, t.start, t.end);
            if (t.text == "false") return with_value(AlloyValue::Bool{false}, t.start, t.end);
            return with_value(AlloyValue::Ref{{t.text}}, t.start, t.end);
        case AlloyTokenKind::String: return with_value(AlloyValue::String{t.text}, t.start, t.end);
        case AlloyTokenKind::Number: return with_value(AlloyValue::Number{t.text}, t.start, t.end);
        default: break;
    }
    if (t.is_punct("(")) return parse_parenthesized(t);
    if (t.is_punct("[")) return parse_elements(t, "]", false);
    if (t.is_punct("{")) return parse_elements(t, "}", true);
    return error_at(t.start, "expected an expression, got " + describe_token(t));
}

Expected<AlloyExpr> AlloyParser::parse_parenthesized(const AlloyToken& open) {
    NestingGuard guard(depth_);
    if (guard.too_deep()) return error_at(open.start, kTooDeep);
    Expected<AlloyExpr> inner = parse_expression(0);
    if (!inner) return inner;
    Expected<AlloyToken> close = expect_punct(")");
    if (!close) return close.error();
    // Never a value, not even around a literal.
    return without_value(take_references(std::move(*inner)), open.start, close->end);
}

Expected<AlloyExpr> AlloyParser::parse_elements(const AlloyToken& open, std::string_view close, bool keyed) {
    NestingGuard guard(depth_);
    if (guard.too_deep()) return error_at(open.start, kTooDeep);
    // While every element has a value the values are kept; from the first one
    // without, only the references of all of them.
    std::vector<AlloyMember> values;
    std::vector<AlloyPath> refs;
    bool literal = true;
    while (!current().is_punct(close)) {
        std::string key;
        if (keyed) {
            const AlloyToken& key_token = advance_token();
            if (key_token.kind != AlloyTokenKind::Identifier && key_token.kind != AlloyTokenKind::String) {
                return error_at(key_token.start, "expected an object key, got " + describe_token(key_token));
            }
            key = key_token.text;
            Expected<AlloyToken> equals = expect_punct("=");
            if (!equals) return equals.error();
        }
        Expected<AlloyExpr> element = parse_expression(0);
        if (!element) return element;
        if (element->value && literal) {
            values.push_back({std::move(key), std::move(*element->value)});
        } else {
            if (literal) {
                for (const AlloyMember& value : values) collect_value_references(value.value, refs);
                values.clear();
                literal = false;
            }
            append(refs, take_references(std::move(*element)));
        }
        if (!current().is_punct(close)) {
            Expected<AlloyToken> comma = expect_punct(",");
            if (!comma) return comma.error();
        }
    }
    const std::size_t end = advance_token().end;
    if (!literal) return without_value(std::move(refs), open.start, end);
    if (keyed) return with_value(AlloyValue::Object{std::move(values)}, open.start, end);
    AlloyValue::Array array;
    for (AlloyMember& value : values) array.items.push_back(std::move(value.value));
    return with_value(std::move(array), open.start, end);
}

Expected<AlloyFile> parse_alloy(std::string_view source) {
    Expected<AlloyLexed> lexed = lex_alloy(source);
    if (!lexed) return lexed.error();
    AlloyParser parser(source, std::move(*lexed));
    AlloyFile file;
    file.header_comments = parser.header_comments();
    Expected<std::vector<AlloyStatement>> body = parser.parse_statements(false);
    if (!body) return body.error();
    file.body = std::move(*body);
    return file;
}

std::vector<const AlloyBlock*> select_component_blocks(const AlloyFile& file) {
    const std::vector<AlloyStatement>* source = &file.body;
    for (const AlloyStatement& statement : file.body) {
        const AlloyBlock* block = statement.block();
        if (block != nullptr && block->name.size() == 1 && block->name.front() == "declare" &&
            block->label == "wendlemarch") {
            source = &block->body;
            break;
        }
    }
    std::vector<const AlloyBlock*> blocks;
    for (const AlloyStatement& statement : *source) {
        const AlloyBlock* block = statement.block();
        if (block != nullptr && block->label) blocks.push_back(block);
    }
    return blocks;
}

}  // namespace wm::importers::alloy
