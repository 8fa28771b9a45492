#include "wm/runner/recording_steps.hpp"

#include <algorithm>
#include <array>

#include "wm/core/canonical_json.hpp"
#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/url.hpp"

namespace wm::runner {

namespace {

constexpr std::string_view kRoleMarker = "[role=\"";
constexpr std::string_view kRoleEnd = "\"]";

// The role and name of an aria payload: Save[role="button"] gives button and
// Save, [role="dialog"] gives dialog alone, Close the name Close alone.
RoleSelector aria_role(std::string_view payload) {
    RoleSelector role;
    const std::size_t marker = payload.rfind(kRoleMarker);
    if (payload.ends_with(kRoleEnd) && marker != std::string_view::npos &&
        marker + kRoleMarker.size() <= payload.size() - kRoleEnd.size()) {
        const std::size_t start = marker + kRoleMarker.size();
        role.role = std::string(payload.substr(start, payload.size() - kRoleEnd.size() - start));
        if (marker > 0) role.name = std::string(payload.substr(0, marker));
    } else {
        // Also where the marker and the closing pair overlap (x[role="]).
        role.name = std::string(payload);
    }
    return role;
}

SelectorCandidate one_part(const std::string& text) {
    auto payload = [&](std::string_view prefix) -> std::optional<std::string> {
        if (!std::string_view(text).starts_with(prefix)) return std::nullopt;
        return text.substr(prefix.size());
    };
    if (text == "aria/") return {CssSelector{text}, 5, text};
    if (auto p = payload("aria/")) return {aria_role(*p), 0, text};
    if (auto p = payload("text/")) return {TextSelector{*p}, 1, text};
    if (auto p = payload("xpath/")) return {XPathSelector{*p}, 3, text};
    if (auto p = payload("pierce/")) return {PierceSelector{*p}, 3, text};
    return {CssSelector{text}, 2, text};
}

std::string_view value_text(const Json& step) { return json::string_member(step, "value").value_or(""); }

// The step's selectors as compact JSON in lower case; none without selectors.
std::optional<std::string> lower_selectors_text(const Json& step) {
    const Json* selectors = json::array_member(step, "selectors");
    if (selectors == nullptr) return std::nullopt;
    return unicode::to_lower(json::to_compact(*selectors));
}

bool starts_with_ascii_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

bool names_select_element(std::string_view text) {
    if (text.starts_with("xpath/")) {
        std::string_view rest = text.substr(6);
        std::string_view last = rest.substr(rest.rfind('/') + 1);  // npos + 1 is 0
        return last == "select" || last.starts_with("select[");
    }
    if (text.find('/') != std::string_view::npos) return false;
    const std::size_t cut = text.find_last_of(" >+~");
    std::string_view last = cut == std::string_view::npos ? text : text.substr(cut + 1);
    if (!last.starts_with("select")) return false;
    return last.size() == 6 || std::string_view("#.:[").find(last[6]) != std::string_view::npos;
}

// A URL with a non-empty host.
std::optional<Url> url_with_host(std::string_view text) {
    auto url = Url::parse(text);
    if (!url || url->host_text().empty()) return std::nullopt;
    return std::move(url).value();
}

}  // namespace

std::optional<NavigationAssertion> read_navigation_assertion(const Json& step) {
    const Json* events = json::array_member(step, "assertedEvents");
    if (events == nullptr) return std::nullopt;
    for (const Json& event : *events) {
        if (json::string_member(event, "type") != "navigation") continue;
        NavigationAssertion assertion;
        if (auto url = json::string_member(event, "url"); url && !url->empty()) assertion.url = std::string(*url);
        if (auto title = json::string_member(event, "title")) {
            std::string_view trimmed = unicode::trim(*title);
            if (!trimmed.empty()) assertion.title = std::string(trimmed);
        }
        return assertion;
    }
    return std::nullopt;
}

SelectorCandidate translate_recorded_selector(const std::vector<std::string>& parts) {
    if (parts.size() == 1) return one_part(parts.front());
    std::string display;
    for (const std::string& part : parts) {
        if (!display.empty()) display += " >> ";
        display += part;
    }
    std::string_view last = parts.back();
    if (last.starts_with("pierce/")) last.remove_prefix(7);
    return {PierceSelector{std::string(last)}, 4, std::move(display)};
}

std::vector<SelectorCandidate> step_selector_candidates(const Json& step) {
    std::vector<SelectorCandidate> candidates;
    const Json* selectors = json::array_member(step, "selectors");
    if (selectors == nullptr) return candidates;
    for (const Json& entry : *selectors) {
        std::vector<std::string> parts;
        if (entry.is_string()) {
            parts.push_back(entry.get<std::string>());
        } else if (entry.is_array()) {
            for (const Json& part : entry)
                if (part.is_string()) parts.push_back(part.get<std::string>());
        }
        if (!parts.empty()) candidates.push_back(translate_recorded_selector(parts));
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const SelectorCandidate& a, const SelectorCandidate& b) {
        return a.preference < b.preference;
    });
    return candidates;
}

bool is_file_input(const Json& step) {
    if (starts_with_ascii_nocase(value_text(step), "C:\\fakepath\\")) return true;
    std::optional<std::string> text = lower_selectors_text(step);
    if (!text) return false;
    std::string plain;  // every \" read as a plain quote
    plain.reserve(text->size());
    for (std::size_t i = 0; i < text->size(); ++i) {
        if ((*text)[i] == '\\' && i + 1 < text->size() && (*text)[i + 1] == '"') continue;
        plain.push_back((*text)[i]);
    }
    return plain.find("type=\"file\"") != std::string::npos || plain.find("type=file") != std::string::npos;
}

std::optional<std::string> upload_file_name(std::string_view value) {
    const std::size_t slash = value.find_last_of("\\/");
    std::string_view name = unicode::trim(slash == std::string_view::npos ? value : value.substr(slash + 1));
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

bool is_select_element(const Json& step) {
    const Json* selectors = json::array_member(step, "selectors");
    if (selectors == nullptr) return false;
    for (const Json& entry : *selectors) {
        const Json* text = &entry;
        if (entry.is_array()) {
            if (entry.empty()) continue;
            text = &entry.back();
        }
        if (text->is_string() && names_select_element(text->get_ref<const std::string&>())) return true;
    }
    return false;
}

bool is_password_field(const Json& step) {
    static constexpr std::array<std::string_view, 7> kWords = {
        "password", "passwort", "passwd", "pwd", "kennwort", "mot de passe", "contraseña",
    };
    std::optional<std::string> text = lower_selectors_text(step);
    if (!text) return false;
    return std::any_of(kWords.begin(), kWords.end(),
                       [&](std::string_view word) { return text->find(word) != std::string::npos; });
}

std::optional<std::string> url_host(std::string_view url) {
    auto parsed = url_with_host(url);
    if (!parsed) return std::nullopt;
    return parsed->host_text();
}

std::string page_description(std::string_view target) {
    auto url = url_with_host(target);
    if (!url) return std::string(target);
    std::string text = url->scheme() + "://" + url->host_text();
    if (url->port()) text += ":" + std::to_string(*url->port());
    return text + url->path();
}

std::string page_label(const std::optional<std::string>& title, std::string_view url) {
    if (title) return *title;
    auto parsed = Url::parse(url);
    if (!parsed) return std::string(url);
    return parsed->host_text() + parsed->path();
}

std::optional<std::string> url_without_password(std::string_view url) {
    auto parsed = Url::parse(url);
    if (!parsed || parsed->password().empty()) return std::nullopt;
    parsed->clear_credentials();
    return parsed->serialize();
}

std::string step_json_text(const Json& step) { return canonical_json_text(step); }

}  // namespace wm::runner
