// The short text form of label selectors, as given on the command line:
// comma-separated terms such as "env=prod", "tier in (a, b)", "!legacy",
// "count>5" or "name~=web-*". Input only; selectors are written as JSON.
#include <string>

#include "wm/core/quoted.hpp"
#include "wm/core/selector.hpp"
#include "wm/core/unicode.hpp"

namespace wm {

namespace {

// Operator texts in the order they are tried; the first that occurs anywhere
// in a term wins. `op` empty marks "=" and "==", which may make a label.
struct TermOperator {
    std::string_view text;
    std::string_view op;
};

constexpr TermOperator kTermOperators[] = {
    {"!~=", "NotGlob"}, {"~=", "Glob"}, {"!=", "NotIn"}, {"==", ""},
    {"=", ""},          {">", "Gt"},    {"<", "Lt"},
};

// Splits at top-level commas; parentheses must balance over the whole text.
Result<std::vector<std::string_view>> split_terms(std::string_view text) {
    std::vector<std::string_view> terms;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' && depth == 0) {
            terms.push_back(text.substr(start, i - start));
            start = i + 1;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0) return fail("unbalanced )");
            --depth;
        }
    }
    if (depth > 0) return fail("unbalanced (");
    if (!unicode::trim(text).empty()) terms.push_back(text.substr(start));
    return terms;
}

Result<void> read_term(std::string_view raw, LabelSelector& selector) {
    auto add = [&](Result<SelectorRequirement> req) -> Result<void> {
        if (!req) return fail(req.error());
        selector.match_expressions.push_back(std::move(req).value());
        return {};
    };

    const std::string_view term = unicode::trim(raw);
    if (term.empty()) return fail("empty term");

    if (term.front() == '!') {
        const std::string key(unicode::trim(term.substr(1)));
        if (Result<void> checked = check_label_key(key); !checked) return checked;
        return add(SelectorRequirement::make(key, "DoesNotExist", {}));
    }

    for (const auto& [word, op] : {std::pair<std::string_view, std::string_view>{" notin ", "NotIn"},
                                   std::pair<std::string_view, std::string_view>{" in ", "In"}}) {
        if (auto split = split_at_word(term, word)) {
            Result<std::vector<std::string>> values = parse_value_set(split->second);
            if (!values) return fail(values.error());
            return add(SelectorRequirement::make(std::string(split->first), op, std::move(values).value()));
        }
    }

    for (const TermOperator& candidate : kTermOperators) {
        const std::size_t at = term.find(candidate.text);
        if (at == std::string_view::npos) continue;
        const std::string key(unicode::trim(term.substr(0, at)));
        const std::string value(unicode::trim(term.substr(at + candidate.text.size())));
        const bool is_equals = candidate.op.empty();
        if (value.empty() && !is_equals) return fail("term " + wm::quoted(term) + " needs a value");
        if (is_equals) {
            if (!value.empty() && !selector.match_labels.contains(key)) {
                if (Result<void> checked = check_label_key(key); !checked) return checked;
                selector.match_labels.emplace(key, value);
                return {};
            }
            return add(SelectorRequirement::make(key, "In", {value}));
        }
        return add(SelectorRequirement::make(key, candidate.op, {value}));
    }

    const std::string key(term);
    if (Result<void> checked = check_label_key(key); !checked) return checked;
    return add(SelectorRequirement::make(key, "Exists", {}));
}

}  // namespace

std::optional<std::pair<std::string_view, std::string_view>> split_at_word(std::string_view term,
                                                                          std::string_view word) {
    const std::size_t at = term.find(word);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view key = unicode::trim(term.substr(0, at));
    if (key.find_first_of("!(<=>~") != std::string_view::npos) return std::nullopt;
    return std::pair{key, unicode::trim(term.substr(at + word.size()))};
}

Result<std::vector<std::string>> parse_value_set(std::string_view text) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')') {
        return fail("expected (values) in " + wm::quoted(text));
    }
    std::vector<std::string> values;
    std::string_view inner = text.substr(1, text.size() - 2);
    while (true) {
        const std::size_t comma = inner.find(',');
        const std::string_view piece = unicode::trim(inner.substr(0, comma));
        if (piece.empty()) return fail("empty value in set");
        values.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        inner.remove_prefix(comma + 1);
    }
    return values;
}

Result<LabelSelector> LabelSelector::parse(std::string_view text) {
    Result<std::vector<std::string_view>> terms = split_terms(text);
    if (!terms) return fail(terms.error());
    LabelSelector selector;
    for (std::string_view term : *terms) {
        if (Result<void> read = read_term(term, selector); !read) return fail(read.error());
    }
    return selector;
}

}  // namespace wm
