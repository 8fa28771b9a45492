#include "wm/spec/semver.hpp"

#include "wm/core/quoted.hpp"
#include "wm/core/utf8.hpp"

namespace wm::spec {

namespace {

enum class Pos { Major, Minor, Patch, Pre, Build };

std::string pos_name(Pos pos) {
    switch (pos) {
        case Pos::Major: return "major version number";
        case Pos::Minor: return "minor version number";
        case Pos::Patch: return "patch version number";
        case Pos::Pre: return "pre-release identifier";
        case Pos::Build: return "build metadata";
    }
    return {};
}

// The first character of `text` as a character literal ('x', '\t').
std::string first_char(std::string_view text) {
    auto d = utf8::decode(text, 0);
    return quoted_char(d.ok ? d.code_point : char32_t{0xFFFD});
}

// Parsing failures carry their message; the cursor advances through `text`.
struct Parser {
    std::string_view text;
    std::optional<std::string> error;

    bool fail(std::string message) {
        if (!error) error = std::move(message);
        return false;
    }
    bool unexpected_end(Pos pos) { return fail("unexpected end of input while parsing " + pos_name(pos)); }
    bool unexpected_char(Pos pos) {
        return fail("unexpected character " + first_char(text) + " while parsing " + pos_name(pos));
    }
    bool unexpected_char_after(Pos pos) {
        return fail("unexpected character " + first_char(text) + " after " + pos_name(pos));
    }

    void skip_spaces() {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }

    bool numeric(Pos pos, std::uint64_t& out) {
        std::uint64_t value = 0;
        std::size_t len = 0;
        while (len < text.size() && text[len] >= '0' && text[len] <= '9') {
            if (value == 0 && len > 0) return fail("invalid leading zero in " + pos_name(pos));
            auto digit = static_cast<std::uint64_t>(text[len] - '0');
            if (value > (UINT64_MAX - digit) / 10) return fail("value of " + pos_name(pos) + " exceeds u64::MAX");
            value = value * 10 + digit;
            ++len;
        }
        if (len == 0) return text.empty() ? unexpected_end(pos) : unexpected_char(pos);
        text.remove_prefix(len);
        out = value;
        return true;
    }

    bool dot(Pos pos) {
        if (!text.empty() && text.front() == '.') {
            text.remove_prefix(1);
            return true;
        }
        return text.empty() ? unexpected_end(pos) : unexpected_char_after(pos);
    }

    // Dot-separated identifiers of [0-9A-Za-z-]; numeric pre-release
    // identifiers have no leading zero. Stops before the first other character.
    bool identifier(Pos pos, std::string& out) {
        std::size_t accumulated = 0;
        std::size_t segment = 0;
        bool nondigit = false;
        for (;;) {
            char c = accumulated + segment < text.size() ? text[accumulated + segment] : '\0';
            bool at_end = accumulated + segment >= text.size();
            if (!at_end && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-')) {
                ++segment;
                nondigit = true;
                continue;
            }
            if (!at_end && c >= '0' && c <= '9') {
                ++segment;
                continue;
            }
            bool boundary_dot = !at_end && c == '.';
            if (segment == 0) {
                if (accumulated == 0 && !boundary_dot) {
                    out.clear();
                    return true;
                }
                return fail("empty identifier segment in " + pos_name(pos));
            }
            if (pos == Pos::Pre && segment > 1 && !nondigit && text[accumulated] == '0')
                return fail("invalid leading zero in " + pos_name(pos));
            accumulated += segment;
            if (boundary_dot) {
                ++accumulated;
                segment = 0;
                nondigit = false;
                continue;
            }
            out = std::string(text.substr(0, accumulated));
            text.remove_prefix(accumulated);
            return true;
        }
    }

    // "-pre" and "+build" after a patch number; `pos` follows the last part read.
    bool pre_and_build(Pos& pos, std::string& pre, std::string& build) {
        if (!text.empty() && text.front() == '-') {
            text.remove_prefix(1);
            pos = Pos::Pre;
            if (!identifier(pos, pre)) return false;
            if (pre.empty()) return fail("empty identifier segment in " + pos_name(pos));
        }
        if (!text.empty() && text.front() == '+') {
            text.remove_prefix(1);
            pos = Pos::Build;
            if (!identifier(pos, build)) return false;
            if (build.empty()) return fail("empty identifier segment in " + pos_name(pos));
        }
        return true;
    }

    static bool wildcard(std::string_view t) { return !t.empty() && (t[0] == '*' || t[0] == 'x' || t[0] == 'X'); }

    bool comparator(Comparator& out, Pos& pos) {
        bool default_op = false;
        if (text.starts_with(">=")) {
            out.op = VersionOp::GreaterEq;
            text.remove_prefix(2);
        } else if (text.starts_with("<=")) {
            out.op = VersionOp::LessEq;
            text.remove_prefix(2);
        } else if (text.starts_with("=")) {
            out.op = VersionOp::Exact;
            text.remove_prefix(1);
        } else if (text.starts_with(">")) {
            out.op = VersionOp::Greater;
            text.remove_prefix(1);
        } else if (text.starts_with("<")) {
            out.op = VersionOp::Less;
            text.remove_prefix(1);
        } else if (text.starts_with("~")) {
            out.op = VersionOp::Tilde;
            text.remove_prefix(1);
        } else if (text.starts_with("^")) {
            out.op = VersionOp::Caret;
            text.remove_prefix(1);
        } else {
            out.op = VersionOp::Caret;
            default_op = true;
        }
        skip_spaces();
        pos = Pos::Major;
        if (!numeric(pos, out.major)) return false;
        bool has_wildcard = false;
        if (!text.empty() && text.front() == '.') {
            text.remove_prefix(1);
            pos = Pos::Minor;
            if (wildcard(text)) {
                text.remove_prefix(1);
                has_wildcard = true;
                if (default_op) out.op = VersionOp::Wildcard;
            } else {
                std::uint64_t minor = 0;
                if (!numeric(pos, minor)) return false;
                out.minor = minor;
            }
        }
        if (!text.empty() && text.front() == '.') {
            text.remove_prefix(1);
            pos = Pos::Patch;
            if (wildcard(text)) {
                text.remove_prefix(1);
                has_wildcard = true;
                if (default_op) out.op = VersionOp::Wildcard;
            } else if (has_wildcard) {
                return fail("unexpected character after wildcard in version req");
            } else {
                std::uint64_t patch = 0;
                if (!numeric(pos, patch)) return false;
                out.patch = patch;
            }
        }
        if (out.patch) {
            std::string build;
            if (!pre_and_build(pos, out.pre, build)) return false;
        }
        skip_spaces();
        return true;
    }
};

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
    auto numeric = [](std::string_view s) {
        for (char c : s)
            if (c < '0' || c > '9') return false;
        return !s.empty();
    };
    bool an = numeric(a), bn = numeric(b);
    if (an && bn) {
        if (a.size() != b.size()) return a.size() <=> b.size();
        return a.compare(b) <=> 0;
    }
    if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

bool matches_exact(const Comparator& c, const Version& v) {
    if (v.major != c.major) return false;
    if (c.minor && v.minor != *c.minor) return false;
    if (c.patch && v.patch != *c.patch) return false;
    return v.pre == c.pre;
}

bool matches_greater(const Comparator& c, const Version& v) {
    if (v.major != c.major) return v.major > c.major;
    if (!c.minor) return false;
    if (v.minor != *c.minor) return v.minor > *c.minor;
    if (!c.patch) return false;
    if (v.patch != *c.patch) return v.patch > *c.patch;
    return compare_prerelease(v.pre, c.pre) > 0;
}

bool matches_less(const Comparator& c, const Version& v) {
    if (v.major != c.major) return v.major < c.major;
    if (!c.minor) return false;
    if (v.minor != *c.minor) return v.minor < *c.minor;
    if (!c.patch) return false;
    if (v.patch != *c.patch) return v.patch < *c.patch;
    return compare_prerelease(v.pre, c.pre) < 0;
}

bool matches_tilde(const Comparator& c, const Version& v) {
    if (v.major != c.major) return false;
    if (c.minor && v.minor != *c.minor) return false;
    if (c.patch && v.patch != *c.patch) return v.patch > *c.patch;
    return compare_prerelease(v.pre, c.pre) >= 0;
}

bool matches_caret(const Comparator& c, const Version& v) {
    if (v.major != c.major) return false;
    if (!c.minor) return true;
    std::uint64_t minor = *c.minor;
    if (!c.patch) return c.major > 0 ? v.minor >= minor : v.minor == minor;
    std::uint64_t patch = *c.patch;
    if (c.major > 0) {
        if (v.minor != minor) return v.minor > minor;
        if (v.patch != patch) return v.patch > patch;
    } else if (minor > 0) {
        if (v.minor != minor) return false;
        if (v.patch != patch) return v.patch > patch;
    } else if (v.minor != minor || v.patch != patch) {
        return false;
    }
    return compare_prerelease(v.pre, c.pre) >= 0;
}

}  // namespace

std::strong_ordering compare_prerelease(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) {
        if (a.empty() && b.empty()) return std::strong_ordering::equal;
        return a.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    }
    for (;;) {
        auto ad = a.find('.'), bd = b.find('.');
        auto order = compare_identifier(a.substr(0, ad), b.substr(0, bd));
        if (order != 0) return order;
        bool a_more = ad != std::string_view::npos, b_more = bd != std::string_view::npos;
        if (!a_more || !b_more) {
            if (a_more == b_more) return std::strong_ordering::equal;
            return a_more ? std::strong_ordering::greater : std::strong_ordering::less;
        }
        a.remove_prefix(ad + 1);
        b.remove_prefix(bd + 1);
    }
}

Result<Version> Version::parse(std::string_view text) {
    if (text.empty()) return fail("empty string, expected a semver version");
    Parser p{text, std::nullopt};
    Version v;
    Pos pos = Pos::Major;
    bool ok = p.numeric(pos, v.major) && p.dot(pos) && p.numeric(pos = Pos::Minor, v.minor) && p.dot(pos) &&
              p.numeric(pos = Pos::Patch, v.patch) && p.pre_and_build(pos, v.pre, v.build);
    if (ok && !p.text.empty()) ok = p.unexpected_char_after(pos);
    if (!ok) return fail(*p.error);
    return v;
}

std::string Version::to_string() const {
    std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre.empty()) out += "-" + pre;
    if (!build.empty()) out += "+" + build;
    return out;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
    if (auto c = major <=> other.major; c != 0) return c;
    if (auto c = minor <=> other.minor; c != 0) return c;
    if (auto c = patch <=> other.patch; c != 0) return c;
    if (auto c = compare_prerelease(pre, other.pre); c != 0) return c;
    return build.compare(other.build) <=> 0;
}

bool Comparator::matches(const Version& v) const {
    switch (op) {
        case VersionOp::Exact:
        case VersionOp::Wildcard: return matches_exact(*this, v);
        case VersionOp::Greater: return matches_greater(*this, v);
        case VersionOp::GreaterEq: return matches_exact(*this, v) || matches_greater(*this, v);
        case VersionOp::Less: return matches_less(*this, v);
        case VersionOp::LessEq: return matches_exact(*this, v) || matches_less(*this, v);
        case VersionOp::Tilde: return matches_tilde(*this, v);
        case VersionOp::Caret: return matches_caret(*this, v);
    }
    return false;
}

Result<VersionReq> VersionReq::parse(std::string_view text) {
    Parser p{text, std::nullopt};
    p.skip_spaces();
    if (Parser::wildcard(p.text)) {
        char ch = p.text.front();
        std::string_view rest = p.text.substr(1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (rest.empty()) return VersionReq{};
        if (rest.front() == ',')
            return fail("wildcard req (" + std::string(1, ch) + ") must be the only comparator in the version req");
        return fail("unexpected character after wildcard in version req");
    }
    constexpr std::size_t kMaxComparators = 32;
    VersionReq req;
    for (;;) {
        std::string_view start = p.text;
        Comparator c;
        Pos pos = Pos::Major;
        if (!p.comparator(c, pos)) {
            if (Parser::wildcard(start)) {
                std::string_view rest = start.substr(1);
                while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
                if (rest.empty() || rest.front() == ',')
                    return fail("wildcard req (" + std::string(1, start.front()) +
                                ") must be the only comparator in the version req");
            }
            return fail(*p.error);
        }
        req.comparators.push_back(std::move(c));
        if (p.text.empty()) return req;
        if (p.text.front() != ',')
            return fail("expected comma after " + pos_name(pos) + ", found " + first_char(p.text));
        p.text.remove_prefix(1);
        p.skip_spaces();
        if (req.comparators.size() == kMaxComparators) return fail("excessive number of version comparators");
    }
}

bool VersionReq::matches(const Version& v) const {
    for (const auto& c : comparators)
        if (!c.matches(v)) return false;
    if (v.pre.empty()) return true;
    for (const auto& c : comparators) {
        if (c.major == v.major && c.minor == v.minor && c.patch == v.patch && !c.pre.empty()) return true;
    }
    return false;
}

}  // namespace wm::spec
