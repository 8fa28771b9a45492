// The function table of Prometheus 2.42 and the static checks Prometheus runs
// on a parsed expression: operand and argument types, numbers of arguments,
// vector matching rules and selectors that would select everything.

#include <algorithm>
#include <array>

#include "ast.hpp"
#include "text.hpp"

namespace wm::promql::detail {
namespace {

constexpr ValueType S = ValueType::Scalar;
constexpr ValueType V = ValueType::Vector;
constexpr ValueType M = ValueType::Matrix;
constexpr ValueType T = ValueType::String;

// Sorted by name.
const std::array<Function, 70>& functions() {
    static const std::array<Function, 70> table{{
        {"abs", {V}, 0, V},
        {"absent", {V}, 0, V},
        {"absent_over_time", {M}, 0, V},
        {"acos", {V}, 0, V},
        {"acosh", {V}, 0, V},
        {"asin", {V}, 0, V},
        {"asinh", {V}, 0, V},
        {"atan", {V}, 0, V},
        {"atanh", {V}, 0, V},
        {"avg_over_time", {M}, 0, V},
        {"ceil", {V}, 0, V},
        {"changes", {M}, 0, V},
        {"clamp", {V, S, S}, 0, V},
        {"clamp_max", {V, S}, 0, V},
        {"clamp_min", {V, S}, 0, V},
        {"cos", {V}, 0, V},
        {"cosh", {V}, 0, V},
        {"count_over_time", {M}, 0, V},
        {"day_of_month", {V}, 1, V},
        {"day_of_week", {V}, 1, V},
        {"day_of_year", {V}, 1, V},
        {"days_in_month", {V}, 1, V},
        {"deg", {V}, 0, V},
        {"delta", {M}, 0, V},
        {"deriv", {M}, 0, V},
        {"exp", {V}, 0, V},
        {"floor", {V}, 0, V},
        {"histogram_count", {V}, 0, V},
        {"histogram_fraction", {S, S, V}, 0, V},
        {"histogram_quantile", {S, V}, 0, V},
        {"histogram_sum", {V}, 0, V},
        {"holt_winters", {M, S, S}, 0, V},
        {"hour", {V}, 1, V},
        {"idelta", {M}, 0, V},
        {"increase", {M}, 0, V},
        {"irate", {M}, 0, V},
        {"label_join", {V, T, T, T}, -1, V},
        {"label_replace", {V, T, T, T, T}, 0, V},
        {"last_over_time", {M}, 0, V},
        {"ln", {V}, 0, V},
        {"log10", {V}, 0, V},
        {"log2", {V}, 0, V},
        {"max_over_time", {M}, 0, V},
        {"min_over_time", {M}, 0, V},
        {"minute", {V}, 1, V},
        {"month", {V}, 1, V},
        {"pi", {}, 0, S},
        {"predict_linear", {M, S}, 0, V},
        {"present_over_time", {M}, 0, V},
        {"quantile_over_time", {S, M}, 0, V},
        {"rad", {V}, 0, V},
        {"rate", {M}, 0, V},
        {"resets", {M}, 0, V},
        {"round", {V, S}, 1, V},
        {"scalar", {V}, 0, S},
        {"sgn", {V}, 0, V},
        {"sin", {V}, 0, V},
        {"sinh", {V}, 0, V},
        {"sort", {V}, 0, V},
        {"sort_desc", {V}, 0, V},
        {"sqrt", {V}, 0, V},
        {"stddev_over_time", {M}, 0, V},
        {"stdvar_over_time", {M}, 0, V},
        {"sum_over_time", {M}, 0, V},
        {"tan", {V}, 0, V},
        {"tanh", {V}, 0, V},
        {"time", {}, 0, S},
        {"timestamp", {V}, 0, V},
        {"vector", {S}, 0, V},
        {"year", {V}, 1, V},
    }};
    return table;
}

std::string label_quote(const std::string& s) { return quote_text(s); }

class Checker {
public:
    ValueType check(const Node& n) {
        switch (n.kind) {
        case Kind::Number: return ValueType::Scalar;
        case Kind::String: return ValueType::String;
        case Kind::VectorSelector: return check_selector(n);
        case Kind::MatrixSelector:
            check(*n.children.front());
            return ValueType::Matrix;
        case Kind::Subquery: {
            ValueType t = check(*n.children.front());
            if (t != ValueType::Vector) {
                static const char* names[] = {"none", "scalar", "vector", "matrix", "string"};
                throw Failure{n.pos, std::string("subquery is only allowed on instant vector, got ") +
                                         names[static_cast<int>(t)] + " instead"};
            }
            return ValueType::Matrix;
        }
        case Kind::Paren: return check(*n.children.front());
        case Kind::Unary: {
            ValueType t = check(*n.children.front());
            if (t != ValueType::Scalar && t != ValueType::Vector) {
                throw Failure{n.pos, std::string("unary expression only allowed on expressions of type scalar or "
                                                 "instant vector, got \"") +
                                         type_name(t) + "\""};
            }
            return t;
        }
        case Kind::Binary: return check_binary(n);
        case Kind::Call: return check_call(n);
        case Kind::Aggregate: return check_aggregate(n);
        }
        return ValueType::None;
    }

private:
    void expect_type(const Node& n, ValueType want, const std::string& context) {
        ValueType t = check(n);
        if (t != want) {
            throw Failure{n.pos, std::string("expected type ") + type_name(want) + " in " + context + ", got " +
                                     type_name(t)};
        }
    }

    static ValueType check_selector(const Node& n) {
        if (!n.name.empty()) {
            for (const Matcher& m : n.matchers) {
                if (m.label == "__name__") {
                    throw Failure{n.pos, "metric name must not be set twice: " + label_quote(n.name) + " or " +
                                             label_quote(m.value)};
                }
            }
            return ValueType::Vector;
        }
        bool selective = std::any_of(n.matchers.begin(), n.matchers.end(),
                                     [](const Matcher& m) { return !m.matches_empty; });
        if (!selective) throw Failure{n.pos, "vector selector must contain at least one non-empty matcher"};
        return ValueType::Vector;
    }

    ValueType check_binary(const Node& n) {
        const Node& lhs = *n.children[0];
        const Node& rhs = *n.children[1];
        ValueType lt = check(lhs);
        ValueType rt = check(rhs);
        bool set_op = is_set_operator(n.op);
        if (n.return_bool && !is_comparison(n.op)) {
            throw Failure{n.op_pos, "bool modifier can only be used on comparison operators"};
        }
        if (is_comparison(n.op) && !n.return_bool && lt == ValueType::Scalar && rt == ValueType::Scalar) {
            throw Failure{n.op_pos, "comparisons between scalars must use BOOL modifier"};
        }
        Card card = n.card;
        if (set_op && card == Card::OneToOne) card = Card::ManyToMany;
        if (n.matching_on) {
            for (const std::string& label : n.matching_labels) {
                if (std::find(n.include_labels.begin(), n.include_labels.end(), label) != n.include_labels.end()) {
                    throw Failure{n.op_pos, "label " + label_quote(label) + " must not occur in ON and GROUP clause at once"};
                }
            }
        }
        auto operand_ok = [](ValueType t) { return t == ValueType::Scalar || t == ValueType::Vector; };
        if (!operand_ok(lt)) throw Failure{lhs.pos, "binary expression must contain only scalar and instant vector types"};
        if (!operand_ok(rt)) throw Failure{rhs.pos, "binary expression must contain only scalar and instant vector types"};
        std::string op_name(token_name(n.op));
        if (lt != ValueType::Vector || rt != ValueType::Vector) {
            if (!n.matching_labels.empty()) throw Failure{n.pos, "vector matching only allowed between instant vectors"};
        } else if (set_op) {
            if (card == Card::OneToMany || card == Card::ManyToOne) {
                throw Failure{n.pos, "no grouping allowed for \"" + op_name + "\" operation"};
            }
        }
        if ((lt == ValueType::Scalar || rt == ValueType::Scalar) && set_op) {
            throw Failure{n.pos, "set operator \"" + op_name + "\" not allowed in binary scalar expression"};
        }
        return lt == ValueType::Scalar && rt == ValueType::Scalar ? ValueType::Scalar : ValueType::Vector;
    }

    ValueType check_call(const Node& n) {
        const Function& f = *n.function;
        std::size_t declared = f.arg_types.size();
        std::size_t given = n.children.size();
        std::string name = quote_text(f.name);
        if (f.variadic == 0) {
            if (declared != given) {
                throw Failure{n.pos, "expected " + std::to_string(declared) + " argument(s) in call to " + name +
                                         ", got " + std::to_string(given)};
            }
        } else {
            std::size_t least = declared - 1;
            if (least > given) {
                throw Failure{n.pos, "expected at least " + std::to_string(least) + " argument(s) in call to " +
                                         name + ", got " + std::to_string(given)};
            }
            if (f.variadic > 0 && least + static_cast<std::size_t>(f.variadic) < given) {
                throw Failure{n.pos, "expected at most " + std::to_string(least + f.variadic) +
                                         " argument(s) in call to " + name + ", got " + std::to_string(given)};
            }
        }
        std::string context = "call to function " + name;
        for (std::size_t i = 0; i < given; ++i) {
            std::size_t slot = std::min(i, declared - 1);
            expect_type(*n.children[i], f.arg_types[slot], context);
        }
        return f.return_type;
    }

    ValueType check_aggregate(const Node& n) {
        expect_type(*n.children.back(), ValueType::Vector, "aggregation expression");
        if (n.op == Tok::Topk || n.op == Tok::Bottomk || n.op == Tok::Quantile) {
            expect_type(*n.children.front(), ValueType::Scalar, "aggregation parameter");
        }
        if (n.op == Tok::CountValues) expect_type(*n.children.front(), ValueType::String, "aggregation parameter");
        return ValueType::Vector;
    }
};

}  // namespace

const char* type_name(ValueType t) {
    switch (t) {
    case ValueType::None: return "none";
    case ValueType::Scalar: return "scalar";
    case ValueType::Vector: return "instant vector";
    case ValueType::Matrix: return "range vector";
    case ValueType::String: return "string";
    }
    return "none";
}

const Function* find_function(std::string_view name) {
    const auto& table = functions();
    auto it = std::lower_bound(table.begin(), table.end(), name,
                               [](const Function& f, std::string_view n) { return std::string_view(f.name) < n; });
    if (it == table.end() || std::string_view(it->name) != name) return nullptr;
    return &*it;
}

void check_types(const Node& root) { Checker().check(root); }

}  // namespace wm::promql::detail
