#include "wm/runner/shell_keys.hpp"

#include <algorithm>
#include <initializer_list>

#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"

namespace wm::runner {

namespace {

bool is_one_of(std::string_view text, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool goes_to_shell(const std::vector<std::string>& parts) {
    const std::string& key = parts.back();
    const std::vector<std::string> modifiers(parts.begin(), parts.end() - 1);
    if (is_one_of(key, {"os", "win", "meta", "super"})) return true;
    for (const auto& m : modifiers) {
        if (is_one_of(m, {"os", "win", "super", "meta"})) return true;
    }
    if (is_one_of(key, {"esc", "escape"})) return has_modifier(modifiers, "control") || has_modifier(modifiers, "alt");
    if (key == "tab") return has_modifier(modifiers, "alt");
    if (is_one_of(key, {"del", "delete"})) return has_modifier(modifiers, "control") && has_modifier(modifiers, "alt");
    return false;
}

}  // namespace

std::vector<std::string> split_key_combination(std::string_view combination) {
    if (unicode::trim(combination) == "+") return {"+"};
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t plus = combination.find('+', start);
        std::string_view piece = combination.substr(start, plus == std::string_view::npos ? plus : plus - start);
        parts.push_back(ascii_lower(unicode::trim(piece)));
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    return parts;
}

bool has_modifier(const std::vector<std::string>& modifiers, std::string_view name) {
    return std::any_of(modifiers.begin(), modifiers.end(), [&](const std::string& m) {
        return m == name || (name == "control" && (m == "ctrl" || m == "controlormeta"));
    });
}

std::optional<std::string> shell_key_combination(std::string_view combination) {
    if (!goes_to_shell(split_key_combination(combination))) return std::nullopt;
    return quoted(combination) + " goes to the Windows shell, not the app";
}

}  // namespace wm::runner
