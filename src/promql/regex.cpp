#include "regex.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <vector>

#include "text.hpp"

namespace wm::promql::detail {
namespace {

// Go's regexp/syntax limit on the height of a parsed tree.
constexpr int kMaxTreeHeight = 1000;
// RE2 needs far more room than Go for large Unicode classes repeated many
// times (\pL{1000} is about 1.2 million instructions); Go accepts those.
constexpr int64_t kRe2MaxMemory = 64 << 20;

// Scripts RE2 knows from Unicode 14 that Go's tables (Unicode 13) lack.
constexpr std::array<std::string_view, 5> kNewerScripts{
    "Cypro_Minoan", "Old_Uyghur", "Tangsa", "Toto", "Vithkuqi"};

// One element of a sequence, with the height of the node Go builds for it.
struct Item {
    int height = 1;
    int count = 1;        // elements a flattened (?:...) sequence brings along
    int run = 0;          // literal characters merged into this one node
    bool one_char = false;  // a single character or class (merges in alternations)
    bool alternation = false;
    int inner = 0;        // the highest element or branch below this node
};

struct Group {
    bool capture = false;
    std::vector<Item> branches;  // finished alternatives, one summary item each
    std::vector<Item> items;     // the alternative being read
};

// The summary item of a finished sequence of elements.
Item summarize_sequence(const std::vector<Item>& items) {
    int count = 0;
    int highest = 0;
    for (const Item& item : items) {
        count += item.count;
        highest = std::max(highest, item.height);
    }
    Item out;
    if (count == 0) return out;  // empty match
    if (count == 1) return items.front();
    out.height = 1 + highest;
    out.count = count;
    out.inner = highest;
    return out;
}

// The summary item of a group's content: a sequence or an alternation.
Item summarize_group(Group& group) {
    Item last = summarize_sequence(group.items);
    if (group.branches.empty()) return last;
    group.branches.push_back(last);
    bool all_one_char = true;
    int highest = 0;
    for (const Item& branch : group.branches) {
        all_one_char = all_one_char && branch.count == 1 && branch.one_char;
        // An alternation inside an alternation is flattened into it.
        int h = branch.alternation ? branch.inner : branch.height;
        highest = std::max(highest, h);
    }
    Item out;
    if (all_one_char) {
        out.one_char = true;  // collapses into one character class
        return out;
    }
    out.height = 1 + highest;
    out.alternation = true;
    out.inner = highest;
    return out;
}

// A group's node as an element of the enclosing sequence.
Item as_element(Group& group) {
    Item content = summarize_group(group);
    if (!group.capture) {
        // A sequence in (?:...) is spliced into the enclosing one: it adds
        // its elements, not a level.
        if (content.count > 1) content.height = content.inner;
        return content;
    }
    Item out;
    out.height = content.height + 1;
    return out;
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Length of a repetition "{n}", "{n,}" or "{n,m}" at s[i], or 0 when the brace
// is a literal.
std::size_t repeat_length(std::string_view s, std::size_t i) {
    std::size_t j = i + 1;
    std::size_t digits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++digits;
    if (digits == 0) return 0;
    if (j < s.size() && s[j] == ',') {
        ++j;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    }
    if (j < s.size() && s[j] == '}') return j + 1 - i;
    return 0;
}

class GoScan {
public:
    explicit GoScan(std::string_view pattern) : s_(pattern) { stack_.push_back(Group{}); }

    // What Go refuses that RE2 accepted, or nothing.
    std::optional<std::string> run() {
        while (i_ < s_.size()) {
            if (auto error = step()) return error;
        }
        Item top = summarize_group(stack_.front());
        // The wrapping "^(?:...)$" is a sequence: a sequence pattern is
        // spliced into it, anything else becomes one more level.
        int height = top.count > 1 ? top.height : top.height + 1;
        if (height > kMaxTreeHeight) return "expression nests too deeply";
        return std::nullopt;
    }

private:
    std::vector<Item>& items() { return stack_.back().items; }

    void push_literal() {
        auto& seq = items();
        if (!seq.empty() && seq.back().run > 0) {
            ++seq.back().run;
            seq.back().one_char = false;
            return;
        }
        Item item;
        item.run = 1;
        item.one_char = true;
        seq.push_back(item);
    }

    void push_leaf(bool one_char) {
        Item item;
        item.one_char = one_char;
        items().push_back(item);
    }

    void repeat() {
        auto& seq = items();
        if (seq.empty()) return;
        Item& last = seq.back();
        if (last.run > 1) {
            // Only the last character of a literal run is repeated.
            --last.run;
            Item repeated;
            repeated.height = 2;
            seq.push_back(repeated);
            return;
        }
        // A spliced sequence is repeated as one concatenation.
        Item repeated;
        repeated.height = last.count > 1 ? last.inner + 2 : last.height + 1;
        seq.back() = repeated;
    }

    std::optional<std::string> check_class_name(std::size_t at) {
        // s_[at] is 'p' or 'P' after a backslash.
        if (at + 1 >= s_.size() || s_[at + 1] != '{') return std::nullopt;
        std::size_t close = s_.find('}', at + 2);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view name = s_.substr(at + 2, close - at - 2);
        if (!name.empty() && name.front() == '^') name.remove_prefix(1);
        if (std::find(kNewerScripts.begin(), kNewerScripts.end(), name) != kNewerScripts.end()) {
            return "invalid character class range: `" + escape_text(s_.substr(at - 1, close - at + 2)) + "`";
        }
        return std::nullopt;
    }

    // Skips an escape at s_[i_] (a backslash); answers an error for escapes
    // Go refuses.
    std::optional<std::string> escape(bool in_class) {
        if (i_ + 1 >= s_.size()) {
            ++i_;
            return std::nullopt;
        }
        char c = s_[i_ + 1];
        if (c == 'C') return std::string("invalid escape sequence: `\\C`");
        if (c == 'p' || c == 'P') {
            if (auto error = check_class_name(i_ + 1)) return error;
            std::size_t end = i_ + 3;
            if (i_ + 2 < s_.size() && s_[i_ + 2] == '{') {
                std::size_t close = s_.find('}', i_ + 2);
                end = close == std::string_view::npos ? s_.size() : close + 1;
            }
            i_ = std::min(end, s_.size());
            if (!in_class) push_leaf(true);
            return std::nullopt;
        }
        if (c == 'x' && i_ + 2 < s_.size() && s_[i_ + 2] == '{') {
            std::size_t close = s_.find('}', i_ + 2);
            i_ = close == std::string_view::npos ? s_.size() : close + 1;
            if (!in_class) push_literal();
            return std::nullopt;
        }
        if (c == 'x') {
            i_ = std::min(i_ + 4, s_.size());
            if (!in_class) push_literal();
            return std::nullopt;
        }
        if (is_octal(c)) {
            std::size_t j = i_ + 2;
            while (j < s_.size() && j < i_ + 4 && is_octal(s_[j])) ++j;
            i_ = j;
            if (!in_class) push_literal();
            return std::nullopt;
        }
        if (c == 'Q' && !in_class) {
            std::size_t end = s_.find("\\E", i_ + 2);
            std::size_t stop = end == std::string_view::npos ? s_.size() : end;
            for (std::size_t j = i_ + 2; j < stop; ++j) {
                if ((static_cast<unsigned char>(s_[j]) & 0xC0) != 0x80) push_literal();
            }
            i_ = end == std::string_view::npos ? s_.size() : end + 2;
            return std::nullopt;
        }
        i_ += 2;
        if (in_class) return std::nullopt;
        if (c == 'd' || c == 'D' || c == 's' || c == 'S' || c == 'w' || c == 'W') {
            push_leaf(true);
        } else if (c == 'b' || c == 'B' || c == 'A' || c == 'z') {
            push_leaf(false);
        } else if (c == 'E') {
            // An \E without \Q is nothing.
        } else {
            push_literal();
        }
        return std::nullopt;
    }

    std::optional<std::string> character_class() {
        ++i_;  // '['
        if (i_ < s_.size() && s_[i_] == '^') ++i_;
        bool first = true;
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (c == ']' && !first) {
                ++i_;
                break;
            }
            first = false;
            if (c == '[' && i_ + 1 < s_.size() && s_[i_ + 1] == ':') {
                std::size_t close = s_.find(":]", i_ + 2);
                if (close != std::string_view::npos) {
                    i_ = close + 2;
                    continue;
                }
            }
            if (c == '\\') {
                if (auto error = escape(true)) return error;
                continue;
            }
            ++i_;
        }
        push_leaf(true);
        return std::nullopt;
    }

    std::optional<std::string> step() {
        char c = s_[i_];
        switch (c) {
        case '\\': return escape(false);
        case '[': return character_class();
        case '(': {
            Group group;
            group.capture = true;
            if (i_ + 1 < s_.size() && s_[i_ + 1] == '?') {
                if (i_ + 2 < s_.size() && s_[i_ + 2] == 'P') {
                    i_ = s_.find('>', i_);
                    i_ = i_ == std::string_view::npos ? s_.size() : i_ + 1;
                } else {
                    // Flags: "(?i)" only changes flags, "(?i:" opens a group.
                    std::size_t j = i_ + 2;
                    while (j < s_.size() && s_[j] != ')' && s_[j] != ':') ++j;
                    if (j < s_.size() && s_[j] == ')') {
                        i_ = j + 1;
                        return std::nullopt;
                    }
                    group.capture = false;
                    i_ = std::min(j + 1, s_.size());
                }
            } else {
                ++i_;
            }
            stack_.push_back(group);
            return std::nullopt;
        }
        case ')': {
            if (stack_.size() == 1) return "unexpected ): `" + escape_text(s_) + "`";
            Group group = std::move(stack_.back());
            stack_.pop_back();
            items().push_back(as_element(group));
            ++i_;
            return std::nullopt;
        }
        case '|': {
            Group& group = stack_.back();
            group.branches.push_back(summarize_sequence(group.items));
            group.items.clear();
            ++i_;
            return std::nullopt;
        }
        case '*':
        case '+':
        case '?':
            ++i_;
            if (i_ < s_.size() && s_[i_] == '?') ++i_;
            repeat();
            return std::nullopt;
        case '{': {
            std::size_t n = repeat_length(s_, i_);
            if (n == 0) break;
            i_ += n;
            if (i_ < s_.size() && s_[i_] == '?') ++i_;
            repeat();
            return std::nullopt;
        }
        case '.':
            ++i_;
            push_leaf(true);
            return std::nullopt;
        case '^':
        case '$':
            ++i_;
            push_leaf(false);
            return std::nullopt;
        default: break;
        }
        // A literal character: step over its whole UTF-8 sequence.
        ++i_;
        while (i_ < s_.size() && (static_cast<unsigned char>(s_[i_]) & 0xC0) == 0x80) ++i_;
        push_literal();
        return std::nullopt;
    }

    std::string_view s_;
    std::size_t i_ = 0;
    std::vector<Group> stack_;
};

// RE2's refusal in the words Go's regexp package uses for it.
std::string describe_error(const RE2& re) {
    const char* what = nullptr;
    switch (re.error_code()) {
    case RE2::ErrorBadEscape: what = "invalid escape sequence"; break;
    case RE2::ErrorBadCharClass: what = "invalid character class"; break;
    case RE2::ErrorBadCharRange: what = "invalid character class range"; break;
    case RE2::ErrorMissingBracket: what = "missing closing ]"; break;
    case RE2::ErrorMissingParen: what = "missing closing )"; break;
    case RE2::ErrorUnexpectedParen: what = "unexpected )"; break;
    case RE2::ErrorTrailingBackslash: what = "trailing backslash at end of expression"; break;
    case RE2::ErrorRepeatArgument: what = "missing argument to repetition operator"; break;
    case RE2::ErrorRepeatSize: what = "invalid repeat count"; break;
    case RE2::ErrorRepeatOp: what = "invalid nested repetition operator"; break;
    case RE2::ErrorBadPerlOp: what = "invalid or unsupported Perl syntax"; break;
    case RE2::ErrorBadUTF8: what = "invalid UTF-8"; break;
    case RE2::ErrorBadNamedCapture: what = "invalid named capture"; break;
    case RE2::ErrorPatternTooLarge: what = "expression too large"; break;
    default: return escape_text(re.error());
    }
    if (re.error_arg().empty()) return what;
    return std::string(what) + ": `" + escape_text(re.error_arg()) + "`";
}

}  // namespace

RegexInfo check_regex(std::string_view pattern) {
    RegexInfo info;
    RE2::Options options;
    options.set_log_errors(false);
    options.set_max_mem(kRe2MaxMemory);
    std::string wrapped = "^(?:" + std::string(pattern) + ")$";
    RE2 re(wrapped, options);
    if (!re.ok()) {
        info.error = "error parsing regexp: " + describe_error(re);
        return info;
    }
    if (auto error = GoScan(pattern).run()) {
        info.error = "error parsing regexp: " + *error;
        return info;
    }
    info.matches_empty = RE2::FullMatch("", re);
    return info;
}

}  // namespace wm::promql::detail
