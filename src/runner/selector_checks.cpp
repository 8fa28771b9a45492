#include "wm/runner/selector_checks.hpp"

#include <algorithm>
#include <initializer_list>

#include "wm/core/quoted.hpp"

namespace wm::runner {

namespace {

constexpr std::size_t kMaxSelectors = 8;

bool is_open(const ScriptToken& t) { return t.is_punct("(") || t.is_punct("[") || t.is_punct("{"); }
bool is_close(const ScriptToken& t) { return t.is_punct(")") || t.is_punct("]") || t.is_punct("}"); }

bool is_name_token(const ScriptToken& t) {
    return t.kind == ScriptTokenKind::Ident || t.kind == ScriptTokenKind::Str;
}

bool contains(std::initializer_list<std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string line_message(std::uint32_t line, std::string_view text) {
    return "line " + std::to_string(line) + ": " + std::string(text);
}

}  // namespace

bool punct_at(const ScriptTokens& tokens, std::size_t i, std::initializer_list<std::string_view> texts) {
    if (i >= tokens.size()) return false;
    for (auto p : texts) {
        if (tokens[i].is_punct(p)) return true;
    }
    return false;
}

std::optional<std::size_t> find_closing_bracket(const ScriptTokens& tokens, std::size_t open) {
    std::size_t depth = 1;
    for (std::size_t j = open + 1; j < tokens.size(); ++j) {
        if (is_open(tokens[j])) {
            ++depth;
        } else if (is_close(tokens[j]) && --depth == 0) {
            return j;
        }
    }
    return std::nullopt;
}

bool is_bracketed(const ScriptTokens& tokens, TokenRange range, std::string_view open) {
    if (range.empty() || !tokens[range.begin].is_punct(open)) return false;
    auto close = find_closing_bracket(tokens, range.begin);
    return close && *close == range.end - 1;
}

std::vector<TokenRange> split_top_level(const ScriptTokens& tokens, std::size_t open) {
    std::vector<TokenRange> pieces;
    std::size_t depth = 1;
    std::size_t start = open + 1;
    auto end_piece = [&](std::size_t end) {
        if (end > start) pieces.push_back({start, end});
        start = end + 1;
    };
    for (std::size_t j = open + 1; j < tokens.size(); ++j) {
        const ScriptToken& t = tokens[j];
        if (is_open(t)) {
            ++depth;
        } else if (is_close(t)) {
            if (--depth == 0) {
                end_piece(j);
                return pieces;
            }
        } else if (depth == 1 && t.is_punct(",")) {
            end_piece(j);
        }
    }
    return pieces;  // never closed: the unfinished piece is left out
}

std::vector<std::string> object_literal_keys(const ScriptTokens& tokens, std::size_t open) {
    std::vector<std::string> keys;
    for_each_inside_bracket(tokens, open, [&](std::size_t j, std::size_t depth) {
        if (depth == 1 && is_name_token(tokens[j]) && punct_at(tokens, j - 1, {"{", ","}) &&
            punct_at(tokens, j + 1, {":", ",", "}"})) {
            keys.push_back(tokens[j].text);
        }
        return true;
    });
    return keys;
}

std::optional<std::string> object_literal_string(const ScriptTokens& tokens, std::size_t open,
                                                 std::string_view name) {
    std::optional<std::string> found;
    for_each_inside_bracket(tokens, open, [&](std::size_t j, std::size_t depth) {
        if (depth == 1 && is_name_token(tokens[j]) && tokens[j].text == name && punct_at(tokens, j - 1, {"{", ","}) &&
            punct_at(tokens, j + 1, {":"}) && j + 2 < tokens.size() && tokens[j + 2].kind == ScriptTokenKind::Str &&
            punct_at(tokens, j + 3, {",", "}"})) {
            found = tokens[j + 2].text;
            return false;
        }
        return true;
    });
    return found;
}

void check_selector_argument(const ScriptTokens& tokens, TokenRange argument, std::uint32_t line,
                             const SelectorCall& call, std::vector<std::string>& messages) {
    if (argument.empty()) return;
    if (!is_bracketed(tokens, argument, "[")) {
        check_selector_value(tokens, argument, line, false, call, messages);
        return;
    }
    auto elements = split_top_level(tokens, argument.begin);
    if (elements.empty()) messages.push_back(line_message(line, "selector array must not be empty"));
    if (elements.size() > kMaxSelectors) {
        messages.push_back(
            line_message(line, "selector array has at most " + std::to_string(kMaxSelectors) + " selectors"));
    }
    for (TokenRange element : elements) {
        check_selector_value(tokens, element, tokens[element.begin].line, true, call, messages);
    }
}

void check_selector_value(const ScriptTokens& tokens, TokenRange selector, std::uint32_t line, bool nested,
                          const SelectorCall& call, std::vector<std::string>& messages) {
    if (selector.empty()) return;
    const bool upload = call.method == "upload";
    if (selector.end - selector.begin == 1 && tokens[selector.begin].kind == ScriptTokenKind::Str) {
        if (call.kind == TestKind::DesktopTest && !upload) {
            messages.push_back(line_message(
                line, "CSS selector string is for browser tests; desktop tests select by { role, name }, { text }, "
                      "{ automationId } or { ocr }"));
        }
        return;
    }
    if (is_bracketed(tokens, selector, "{")) {
        auto fields = object_literal_keys(tokens, selector.begin);
        const bool wait_for = call.method == "waitFor" && !nested;
        if (call.kind == TestKind::DesktopTest) {
            if (wait_for) {
                for (const auto& f : fields) {
                    if (contains({"url", "page", "dialog", "response", "download"}, f)) {
                        messages.push_back(line_message(line, "app.waitFor({ " + f + " }) is for browser tests"));
                    }
                }
            }
            if (!upload) {
                for (const auto& f : fields) {
                    if (contains({"pierce", "xpath", "frame", "css"}, f)) {
                        messages.push_back(line_message(line, "selector field " + f + " is for browser tests"));
                    }
                }
            }
        } else if (call.kind == TestKind::BrowserTest) {
            // A lone `window` is how app.waitFor waits for a new window.
            const bool lone_window = wait_for && fields.size() == 1;
            for (const auto& f : fields) {
                if (contains({"ocr", "window", "className", "automationId"}, f) && !(lone_window && f == "window")) {
                    messages.push_back(line_message(line, "selector field " + f + " is for desktop tests"));
                }
            }
        }
        if (call.files != nullptr) {
            auto image = object_literal_string(tokens, selector.begin, "image");
            if (image && std::find(call.files->begin(), call.files->end(), *image) == call.files->end()) {
                messages.push_back(line_message(line, wm::quoted(*image) + " is not one of the test's files"));
            }
        }
        return;
    }
    if (nested && is_bracketed(tokens, selector, "[")) {
        messages.push_back(line_message(line, "nested selector arrays are not allowed"));
    }
}

}  // namespace wm::runner
