#pragma once
// Label selectors: labels that must be equal plus an ordered list of match
// expressions. Read from the table/JSON form (from_value) or from the short
// text form of the command line (parse), written in the JSON form only.
// Values under the label key "host.name" compare without ASCII case.

#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wm/core/glob.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/core/result.hpp"

namespace wm {

using LabelMap = std::map<std::string, std::string>;

enum class SelectorOperator { In, NotIn, Exists, DoesNotExist, Glob, NotGlob, Gt, Lt };

// "In", "NotIn", ... as written in the table and JSON forms.
std::string_view selector_operator_name(SelectorOperator op);

// 1 to 128 bytes of a-z, 0-9, '-', '.', '/' and '_', first and last a letter
// or digit. Error: "invalid label key {}" with the key in quoted form.
Result<void> check_label_key(std::string_view key);

// An optional "-" followed by one or more ASCII digits, nothing else.
bool is_integer_text(std::string_view text);

// Compares two integer texts as whole numbers of any length (-0 == 0, 007 == 7).
std::strong_ordering compare_integer_texts(std::string_view a, std::string_view b);

class SelectorRequirement {
public:
    // The only way to build a requirement; the operand is checked here.
    // Errors: "unknown operator {}", "operator {} needs at least one value",
    // "operator {} takes no values", "operator {} needs exactly one integer value",
    // "glob {}: {}", then "invalid label key {}".
    static Result<SelectorRequirement> make(std::string key, std::string_view op,
                                            std::vector<std::string> values);

    const std::string& key() const { return key_; }
    SelectorOperator op() const { return op_; }
    // The operand as texts: In/NotIn values, Glob/NotGlob pattern texts, the
    // Gt/Lt integer text; empty for Exists/DoesNotExist.
    const std::vector<std::string>& values() const { return values_; }
    // Compiled patterns of Glob/NotGlob (empty for other operators).
    const std::vector<Glob>& globs() const { return globs_; }

    // `value` is the label's value under key(), or nullptr when absent.
    bool matches_value(const std::string* value) const;
    bool matches(const LabelMap& labels) const;

    bool operator==(const SelectorRequirement& other) const {
        return key_ == other.key_ && op_ == other.op_ && values_ == other.values_;
    }

private:
    SelectorRequirement() = default;

    std::string key_;
    SelectorOperator op_ = SelectorOperator::Exists;
    std::vector<std::string> values_;
    std::vector<Glob> globs_;
};

struct LabelSelector {
    std::map<std::string, std::string> match_labels;
    std::vector<SelectorRequirement> match_expressions;

    bool empty() const { return match_labels.empty() && match_expressions.empty(); }

    // Reads the table form (`matchLabels`, `matchExpressions`).
    static Result<LabelSelector> from_value(const Json& value);
    // Reads the short text form, e.g. "stage in (prod),!decommissioned".
    static Result<LabelSelector> parse(std::string_view text);

    bool matches(const LabelMap& labels) const;
    // Matching against any label store: `lookup` gives the value of a key or nullptr.
    bool matches_lookup(const std::function<const std::string*(const std::string&)>& lookup) const;

    // The JSON form; the empty selector gives {}.
    Json to_json_value() const;

    bool operator==(const LabelSelector&) const = default;
};

// Finds `word` (" in " or " notin ") in `term`: the trimmed key part before it and
// the trimmed rest after it, or nothing when the word is absent or the key part
// holds one of "!(<=>~".
std::optional<std::pair<std::string_view, std::string_view>> split_at_word(std::string_view term,
                                                                          std::string_view word);

// "(a, b)" -> {"a", "b"}. Errors: "expected (values) in {}", "empty value in set".
Result<std::vector<std::string>> parse_value_set(std::string_view text);

}  // namespace wm
