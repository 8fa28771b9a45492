#include "wm/spec/text_checks.hpp"

#include <fstream>
#include <mutex>
#include <unordered_set>

#include "validate/char_classes.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"

namespace wm::spec {

namespace {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Trimmed, without trailing dots, ASCII lower case.
std::string host_form(std::string_view text) {
    std::string_view t = unicode::trim(text);
    while (!t.empty() && t.back() == '.') t.remove_suffix(1);
    return ascii_lower(t);
}

using char_classes::is_ascii_digit;
using char_classes::is_ascii_letter;

const char* kTzdataPath = "/usr/share/zoneinfo/tzdata.zi";

// Zone and link names of the compiled tz source, lower-cased. Lines are
// "Z name ..." for zones and "L target name" for links.
std::unordered_set<std::string> load_zone_names() {
    std::unordered_set<std::string> names;
    std::ifstream in(kTzdataPath);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 3 || line[1] != ' ') continue;
        std::string_view rest(line);
        if (line[0] == 'Z') {
            rest.remove_prefix(2);
            names.insert(ascii_lower(rest.substr(0, rest.find(' '))));
        } else if (line[0] == 'L') {
            rest.remove_prefix(2);
            auto sp = rest.find(' ');
            if (sp == std::string_view::npos) continue;
            rest.remove_prefix(sp + 1);
            names.insert(ascii_lower(rest.substr(0, rest.find(' '))));
        }
    }
    return names;
}

const std::unordered_set<std::string>& zone_names() {
    static const std::unordered_set<std::string> names = load_zone_names();
    return names;
}

}  // namespace

bool host_in_allow_hosts(const std::vector<std::string>& entries, std::string_view host) {
    std::string h = host_form(host);
    if (h.empty()) return false;
    for (const auto& raw : entries) {
        std::string entry = host_form(raw);
        if (entry.empty()) continue;
        if (entry.size() >= 2 && entry.starts_with("*.")) {
            std::string_view domain = std::string_view(entry).substr(2);
            if (domain.size() < h.size() && h.ends_with(domain) && h[h.size() - domain.size() - 1] == '.')
                return true;
        } else if (entry == h) {
            return true;
        }
    }
    return false;
}

bool is_bcp47_tag(std::string_view text) {
    if (text.size() > 35) return false;
    std::size_t start = 0;
    bool first = true;
    for (;;) {
        auto dash = text.find('-', start);
        std::string_view sub = text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
        if (first) {
            if (sub.size() < 2 || sub.size() == 4 || sub.size() > 8) return false;
            for (char c : sub)
                if (!is_ascii_letter(c)) return false;
        } else {
            if (sub.empty() || sub.size() > 8) return false;
            for (char c : sub)
                if (!is_ascii_letter(c) && !is_ascii_digit(c)) return false;
        }
        first = false;
        if (dash == std::string_view::npos) return true;
        start = dash + 1;
    }
}

bool is_iana_time_zone(std::string_view text) {
    if (text.empty() || text.front() == '/' || text.find("..") != std::string_view::npos) return false;
    return zone_names().contains(ascii_lower(text));
}

std::optional<Version> parse_loose_version(std::string_view text) {
    std::string_view t = unicode::trim(text);
    while (!t.empty() && t.front() == 'v') t.remove_prefix(1);
    if (auto v = Version::parse(t)) return std::move(v).value();
    auto cut = t.find_first_of("+-");
    std::string_view core = t.substr(0, cut);
    std::string_view suffix = cut == std::string_view::npos ? std::string_view() : t.substr(cut);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        auto dot = core.find('.', start);
        pieces.push_back(core.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    std::string full;
    if (pieces.size() == 1) {
        full = std::string(pieces[0]) + ".0.0";
    } else if (pieces.size() == 2) {
        full = std::string(pieces[0]) + "." + std::string(pieces[1]) + ".0";
    } else {
        return std::nullopt;
    }
    full += suffix;
    if (auto v = Version::parse(full)) return std::move(v).value();
    return std::nullopt;
}

Result<void> check_test_file_name(std::string_view name) {
    auto chars = utf8::to_u32(name);
    if (chars.empty() || chars.size() > 128)
        return fail("file name " + quoted(name) + " is not 1 to 128 characters");
    for (char32_t c : chars) {
        if (unicode::is_control(c) || c == U'"' || c == U'/' || c == U'\\' || c == U':' || c == U'*' || c == U'?' ||
            c == U'<' || c == U'>' || c == U'|')
            return fail("file name " + quoted(name) + " has " + quoted_char(c) + ", which a file name cannot have");
    }
    auto edge = [](char32_t c) { return c == U'.' || c == U' '; };
    if (edge(chars.front()) || edge(chars.back()))
        return fail("file name " + quoted(name) + " starts or ends with a dot or space");
    if (name.find('.') == std::string_view::npos)
        return fail("file name " + quoted(name) + " has no extension (orders.csv, logo.png)");
    return {};
}

}  // namespace wm::spec
