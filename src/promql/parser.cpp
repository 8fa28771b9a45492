// Recursive descent over PromQL with operator precedence climbing. The
// language accepted is the one of Prometheus 2.42's grammar: which keywords may
// name a metric or a label, where modifiers go, which postfix operators apply
// to which operand.

#include <cmath>
#include <cstdio>
#include <utility>

#include "ast.hpp"
#include "literals.hpp"
#include "regex.hpp"
#include "text.hpp"

namespace wm::promql::detail {
namespace {

constexpr int kPowPrecedence = 6;

int precedence(Tok t) {
    switch (t) {
    case Tok::Or: return 1;
    case Tok::And:
    case Tok::Unless: return 2;
    case Tok::EqlC:
    case Tok::Neq:
    case Tok::Lss:
    case Tok::Lte:
    case Tok::Gtr:
    case Tok::Gte: return 3;
    case Tok::Add:
    case Tok::Sub: return 4;
    case Tok::Mul:
    case Tok::Div:
    case Tok::Mod:
    case Tok::Atan2: return 5;
    case Tok::Pow: return kPowPrecedence;
    default: return 0;
    }
}

// Words that name a metric where an expression starts.
bool is_metric_word(Tok t) {
    switch (t) {
    case Tok::Identifier:
    case Tok::MetricIdentifier:
    case Tok::And:
    case Tok::Or:
    case Tok::Unless:
    case Tok::Offset:
    case Tok::By:
    case Tok::Without:
    case Tok::Start:
    case Tok::End: return true;
    default: return is_aggregator(t);
    }
}

// Words accepted as label names in by, without, on, ignoring and group lists.
bool is_label_word(Tok t) {
    switch (t) {
    case Tok::Identifier:
    case Tok::And:
    case Tok::Or:
    case Tok::Unless:
    case Tok::Atan2:
    case Tok::Offset:
    case Tok::By:
    case Tok::On:
    case Tok::Ignoring:
    case Tok::GroupLeft:
    case Tok::GroupRight:
    case Tok::Bool:
    case Tok::Start:
    case Tok::End: return true;
    default: return is_aggregator(t);
    }
}

struct Modifiers {
    bool return_bool = false;
    bool on = false;
    std::vector<std::string> labels;
    std::vector<std::string> include;
    Card card = Card::OneToOne;
};

class Parser {
public:
    explicit Parser(std::string_view input) : lex_(input) { tok_ = lex_.next(); }

    NodePtr parse() {
        if (tok_.kind == Tok::EndOfInput) throw Failure{0, "no expression found in input"};
        NodePtr e = parse_expr(0);
        if (tok_.kind != Tok::EndOfInput) unexpected(tok_);
        return e;
    }

private:
    Token take() {
        Token t = tok_;
        tok_ = lex_.next();
        return t;
    }

    [[noreturn]] static void unexpected(const Token& t, std::string_view context = {},
                                        std::string_view expected = {}) {
        std::string message = "unexpected " + describe(t);
        if (!context.empty()) message += " in " + std::string(context);
        if (!expected.empty()) message += ", expected " + std::string(expected);
        throw Failure{t.pos, std::move(message)};
    }

    void expect(Tok kind, std::string_view context, std::string_view expected) {
        if (tok_.kind != kind) unexpected(tok_, context, expected);
        take();
    }

    // Parses a part of the input that becomes a child of a node still being
    // built, refusing input nested too deep before the recursion goes on.
    template <class F>
    NodePtr nested(F&& parse_part) {
        if (++nesting_ > kMaxDepth) {
            throw Failure{tok_.pos, "expression nests deeper than " + std::to_string(kMaxDepth) + " levels"};
        }
        NodePtr part = parse_part();
        --nesting_;
        return part;
    }

    static NodePtr make(Kind kind, std::size_t pos, std::vector<NodePtr> children = {}) {
        auto n = std::make_unique<Node>(kind, pos);
        n->children = std::move(children);
        update_depth(*n);
        return n;
    }

    static NodePtr wrap(Kind kind, std::size_t pos, NodePtr child) {
        std::vector<NodePtr> children;
        children.push_back(std::move(child));
        return make(kind, pos, std::move(children));
    }

    NodePtr parse_expr(int min_precedence) {
        NodePtr lhs = parse_operand();
        for (;;) {
            int p = precedence(tok_.kind);
            if (p == 0 || p < min_precedence) return lhs;
            Token op = take();
            Modifiers mods = parse_bin_modifiers();
            int next = op.kind == Tok::Pow ? p : p + 1;
            NodePtr rhs = nested([&] { return parse_expr(next); });
            std::size_t pos = lhs->pos;
            std::vector<NodePtr> children;
            children.push_back(std::move(lhs));
            children.push_back(std::move(rhs));
            lhs = make(Kind::Binary, pos, std::move(children));
            lhs->op = op.kind;
            lhs->op_pos = op.pos;
            lhs->return_bool = mods.return_bool;
            lhs->matching_on = mods.on;
            lhs->matching_labels = std::move(mods.labels);
            lhs->include_labels = std::move(mods.include);
            lhs->card = mods.card;
        }
    }

    Modifiers parse_bin_modifiers() {
        Modifiers mods;
        if (tok_.kind == Tok::Bool) {
            take();
            mods.return_bool = true;
        }
        if (tok_.kind == Tok::On || tok_.kind == Tok::Ignoring) {
            mods.on = take().kind == Tok::On;
            mods.labels = parse_grouping_labels();
            if (tok_.kind == Tok::GroupLeft || tok_.kind == Tok::GroupRight) {
                mods.card = take().kind == Tok::GroupLeft ? Card::ManyToOne : Card::OneToMany;
                // A "(" right after group_left is its label list, never the
                // right-hand operand.
                if (tok_.kind == Tok::LeftParen) mods.include = parse_grouping_labels();
            }
        }
        return mods;
    }

    std::vector<std::string> parse_grouping_labels() {
        expect(Tok::LeftParen, "grouping opts", "\"(\"");
        std::vector<std::string> labels;
        if (tok_.kind == Tok::RightParen) {
            take();
            return labels;
        }
        for (;;) {
            if (!is_label_word(tok_.kind)) unexpected(tok_, "grouping opts", "label");
            labels.emplace_back(take().text);
            if (tok_.kind == Tok::Comma) {
                take();
                if (tok_.kind == Tok::RightParen) break;
                continue;
            }
            if (tok_.kind == Tok::RightParen) break;
            unexpected(tok_, "grouping opts", "\",\" or \")\"");
        }
        take();
        return labels;
    }

    // A unary expression, or a primary expression with its postfix operators.
    NodePtr parse_operand() {
        if (tok_.kind != Tok::Add && tok_.kind != Tok::Sub) {
            NodePtr e = parse_primary();
            parse_postfix(e);
            return e;
        }
        // A run of signs is read in a loop; each sign binds like "*" does,
        // so its operand reaches over "^" and the postfix operators only.
        std::vector<Token> signs;
        while (tok_.kind == Tok::Add || tok_.kind == Tok::Sub) signs.push_back(take());
        NodePtr e = nested([&] { return parse_expr(kPowPrecedence); });
        for (auto it = signs.rbegin(); it != signs.rend(); ++it) {
            if (e->kind == Kind::Number) {
                e->pos = it->pos;  // "-1" is the number -1, not an operation
                continue;
            }
            e = wrap(Kind::Unary, it->pos, std::move(e));
            e->op = it->kind;
        }
        return e;
    }

    NodePtr parse_primary() {
        switch (tok_.kind) {
        case Tok::Number: {
            Token t = take();
            auto value = read_number(t.text);
            if (auto* error = std::get_if<std::string>(&value)) throw Failure{t.pos, *error};
            return make(Kind::Number, t.pos);
        }
        case Tok::String: return make(Kind::String, take().pos);
        case Tok::LeftParen: {
            Token open = take();
            NodePtr inner = nested([&] { return parse_expr(0); });
            expect(Tok::RightParen, {}, {});
            return wrap(Kind::Paren, open.pos, std::move(inner));
        }
        case Tok::LeftBrace: {
            auto vs = std::make_unique<Node>(Kind::VectorSelector, tok_.pos);
            parse_label_matchers(*vs);
            return vs;
        }
        default: break;
        }
        if (tok_.kind == Tok::Identifier) {
            Token name = take();
            if (tok_.kind == Tok::LeftParen) return parse_call(name);
            return parse_selector(name);
        }
        if (is_aggregator(tok_.kind)) {
            Token op = take();
            if (tok_.kind == Tok::LeftParen || tok_.kind == Tok::By || tok_.kind == Tok::Without) {
                return parse_aggregation(op);
            }
            return parse_selector(op);
        }
        if (is_metric_word(tok_.kind)) return parse_selector(take());
        unexpected(tok_);
    }

    NodePtr parse_selector(const Token& name) {
        auto vs = std::make_unique<Node>(Kind::VectorSelector, name.pos);
        vs->name = std::string(name.text);
        if (tok_.kind == Tok::LeftBrace) parse_label_matchers(*vs);
        return vs;
    }

    void parse_label_matchers(Node& vs) {
        take();  // '{'
        if (tok_.kind == Tok::RightBrace) {
            take();
            return;
        }
        for (;;) {
            if (tok_.kind != Tok::Identifier) unexpected(tok_, "label matching", "identifier or \"}\"");
            Token label = take();
            Tok op = tok_.kind;
            if (op != Tok::Assign && op != Tok::Neq && op != Tok::EqlRegex && op != Tok::NeqRegex) {
                unexpected(tok_, "label matching", "label matching operator");
            }
            take();
            if (tok_.kind != Tok::String) unexpected(tok_, "label matching", "string");
            Token value = take();
            Matcher m;
            m.label = std::string(label.text);
            m.value = unquote(value.text);
            m.op = op;
            if (op == Tok::EqlRegex || op == Tok::NeqRegex) {
                RegexInfo info = check_regex(m.value);
                if (info.error) throw Failure{label.pos, *info.error};
                m.matches_empty = op == Tok::EqlRegex ? info.matches_empty : !info.matches_empty;
            } else {
                m.matches_empty = op == Tok::Assign ? m.value.empty() : !m.value.empty();
            }
            vs.matchers.push_back(std::move(m));
            if (tok_.kind == Tok::Comma) {
                take();
                if (tok_.kind == Tok::RightBrace) break;
                continue;
            }
            if (tok_.kind == Tok::RightBrace) break;
            unexpected(tok_, "label matching", "\",\" or \"}\"");
        }
        take();
    }

    std::vector<NodePtr> parse_call_body() {
        expect(Tok::LeftParen, {}, {});
        std::vector<NodePtr> args;
        if (tok_.kind == Tok::RightParen) {
            take();
            return args;
        }
        for (;;) {
            args.push_back(nested([&] { return parse_expr(0); }));
            if (tok_.kind == Tok::Comma) {
                Token comma = take();
                if (tok_.kind == Tok::RightParen) {
                    throw Failure{comma.pos, "trailing commas not allowed in function call args"};
                }
                continue;
            }
            if (tok_.kind == Tok::RightParen) break;
            unexpected(tok_);
        }
        take();
        return args;
    }

    NodePtr parse_call(const Token& name) {
        std::vector<NodePtr> args = parse_call_body();
        const Function* f = find_function(name.text);
        if (f == nullptr) throw Failure{name.pos, "unknown function with name " + quote_text(name.text)};
        NodePtr call = make(Kind::Call, name.pos, std::move(args));
        call->function = f;
        return call;
    }

    NodePtr parse_aggregation(const Token& op) {
        bool grouped = false;
        auto grouping = [&] {
            take();  // by / without
            parse_grouping_labels();
            grouped = true;
        };
        if (tok_.kind == Tok::By || tok_.kind == Tok::Without) grouping();
        if (tok_.kind != Tok::LeftParen) unexpected(tok_, "aggregation");
        std::vector<NodePtr> args = parse_call_body();
        if (!grouped && (tok_.kind == Tok::By || tok_.kind == Tok::Without)) grouping();
        if (args.empty()) throw Failure{op.pos, "no arguments for aggregate expression provided"};
        bool with_param = op.kind == Tok::Topk || op.kind == Tok::Bottomk || op.kind == Tok::Quantile ||
                          op.kind == Tok::CountValues;
        std::size_t wanted = with_param ? 2 : 1;
        if (args.size() != wanted) {
            throw Failure{op.pos, "wrong number of arguments for aggregate expression provided, expected " +
                                      std::to_string(wanted) + ", got " + std::to_string(args.size())};
        }
        NodePtr agg = make(Kind::Aggregate, op.pos, std::move(args));
        agg->op = op.kind;
        return agg;
    }

    std::int64_t duration_value(const Token& t) {
        auto value = read_duration(t.text);
        if (auto* error = std::get_if<std::string>(&value)) throw Failure{t.pos, *error};
        std::int64_t d = std::get<std::int64_t>(value);
        if (d == 0) throw Failure{t.pos, "duration must be greater than 0"};
        return d;
    }

    // The node that carries offset and @ for a selector or subquery.
    static Node* modifier_target(Node& e) {
        switch (e.kind) {
        case Kind::VectorSelector:
        case Kind::Subquery: return &e;
        case Kind::MatrixSelector: return e.children.front().get();
        default: return nullptr;
        }
    }

    void parse_postfix(NodePtr& e) {
        for (;;) {
            switch (tok_.kind) {
            case Tok::LeftBracket: parse_range(e); break;
            case Tok::Offset: parse_offset(*e); break;
            case Tok::At: parse_at(*e); break;
            default: return;
            }
        }
    }

    void parse_range(NodePtr& e) {
        Token open = take();
        if (tok_.kind != Tok::Duration) unexpected(tok_, "subquery selector", "duration");
        duration_value(take());
        if (tok_.kind == Tok::RightBracket) {
            take();
            const char* error = nullptr;
            if (e->kind != Kind::VectorSelector) {
                error = "ranges only allowed for vector selectors";
            } else if (e->offset != 0) {
                error = "no offset modifiers allowed before range";
            } else if (e->at_timestamp) {
                error = "no @ modifiers allowed before range";
            }
            if (error != nullptr) throw Failure{open.pos, error};
            std::size_t pos = e->pos;
            e = wrap(Kind::MatrixSelector, pos, std::move(e));
            return;
        }
        if (tok_.kind != Tok::Colon) unexpected(tok_, "subquery or range", "\":\" or \"]\"");
        take();
        if (tok_.kind == Tok::Duration) duration_value(take());
        if (tok_.kind != Tok::RightBracket) unexpected(tok_, "subquery selector", "\"]\"");
        take();
        std::size_t pos = e->pos;
        e = wrap(Kind::Subquery, pos, std::move(e));
    }

    void parse_offset(Node& e) {
        take();
        bool negative = false;
        if (tok_.kind == Tok::Sub) {
            take();
            negative = true;
        }
        if (tok_.kind != Tok::Duration) unexpected(tok_, "offset", "duration");
        std::int64_t d = duration_value(take());
        Node* target = modifier_target(e);
        if (target == nullptr) {
            throw Failure{e.pos, "offset modifier must be preceded by an instant vector selector or range "
                                 "vector selector or a subquery"};
        }
        if (target->offset != 0) throw Failure{e.pos, "offset may not be set multiple times"};
        target->offset = negative ? -d : d;
    }

    void parse_at(Node& e) {
        take();
        bool start_end = false;
        double ts = 0;
        if (tok_.kind == Tok::Start || tok_.kind == Tok::End) {
            take();
            expect(Tok::LeftParen, "@", "\"(\"");
            expect(Tok::RightParen, "@", "\")\"");
            start_end = true;
        } else {
            bool negative = false;
            if (tok_.kind == Tok::Add || tok_.kind == Tok::Sub) negative = take().kind == Tok::Sub;
            if (tok_.kind != Tok::Number) unexpected(tok_, "@", "timestamp");
            Token number = take();
            auto value = read_number(number.text);
            if (auto* error = std::get_if<std::string>(&value)) throw Failure{number.pos, *error};
            ts = std::get<double>(value);
            if (negative) ts = -ts;
            // Timestamps are kept as 64-bit milliseconds.
            constexpr double kLimit = 9223372036854775808.0;
            if (std::isnan(ts) || ts >= kLimit || ts <= -kLimit) {
                char text[64];
                if (std::isnan(ts)) {
                    std::snprintf(text, sizeof text, "NaN");
                } else if (std::isinf(ts)) {
                    std::snprintf(text, sizeof text, "%sInf", ts > 0 ? "+" : "-");
                } else {
                    std::snprintf(text, sizeof text, "%f", ts);
                }
                throw Failure{e.pos, std::string("timestamp out of bounds for @ modifier: ") + text};
            }
        }
        Node* target = modifier_target(e);
        if (target == nullptr) {
            throw Failure{e.pos, "@ modifier must be preceded by an instant vector selector or range vector "
                                 "selector or a subquery"};
        }
        if (target->at_timestamp || target->at_start_end) {
            throw Failure{e.pos, "@ <timestamp> may not be set multiple times"};
        }
        (start_end ? target->at_start_end : target->at_timestamp) = true;
    }

    Lexer lex_;
    Token tok_;
    int nesting_ = 0;
};

}  // namespace

void update_depth(Node& n) {
    int deepest = 0;
    for (const NodePtr& child : n.children) deepest = std::max(deepest, child->depth);
    n.depth = deepest + 1;
    if (n.depth > kMaxDepth) {
        throw Failure{n.pos, "expression nests deeper than " + std::to_string(kMaxDepth) + " levels"};
    }
}

NodePtr parse_expression(std::string_view input) { return Parser(input).parse(); }

}  // namespace wm::promql::detail
