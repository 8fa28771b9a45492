#include "wm/core/url.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>

#include "ascii_case.hpp"
#include "wm/core/utf8.hpp"

namespace wm {

namespace {

constexpr char32_t kEof = 0xFFFFFFFF;

bool is_ascii_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex(char32_t c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
using detail::ascii_lower;
int hex_value(char32_t c) {
    if (is_ascii_digit(c)) return static_cast<int>(c - '0');
    return static_cast<int>(ascii_lower(c) - 'a' + 10);
}

Error url_error(std::string reason) { return Error::plain("invalid URL: " + reason); }

// Percent-encode sets; each holds the C0 controls and everything above '~'.
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

bool in_set(char32_t c, EncodeSet set) {
    if (c < 0x20 || c > 0x7E) return true;
    switch (set) {
        case EncodeSet::C0Control:
            return false;
        case EncodeSet::Fragment:
            return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
        case EncodeSet::Query:
            return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
        case EncodeSet::SpecialQuery:
            return in_set(c, EncodeSet::Query) || c == '\'';
        case EncodeSet::Path:
            return in_set(c, EncodeSet::Query) || c == '?' || c == '`' || c == '{' || c == '}';
        case EncodeSet::Userinfo:
            return in_set(c, EncodeSet::Path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
                   (c >= '[' && c <= '^') || c == '|';
    }
    return true;
}

void percent_encode(std::string& out, char32_t c, EncodeSet set) {
    if (!in_set(c, set)) {
        out += static_cast<char>(c);
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char byte : utf8::encode(c)) {
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
}

std::string percent_decode(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && is_ascii_hex(static_cast<unsigned char>(in[i + 1])) &&
            is_ascii_hex(static_cast<unsigned char>(in[i + 2]))) {
            out += static_cast<char>(hex_value(static_cast<unsigned char>(in[i + 1])) * 16 +
                                     hex_value(static_cast<unsigned char>(in[i + 2])));
            i += 2;
        } else {
            out += in[i];
        }
    }
    return out;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool special_scheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
           scheme == "file";
}

bool forbidden_host_code_point(char32_t c) {
    switch (c) {
        case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
        case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

bool forbidden_domain_code_point(char32_t c) {
    return forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// ---- hosts ------------------------------------------------------------------

// One dotted part of an IPv4 address: decimal, "0x" hex or "0" octal. Values
// past 2^32 are capped there, which every caller refuses.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view in) {
    if (in.empty()) return std::nullopt;
    unsigned radix = 10;
    if (in.size() >= 2 && in[0] == '0' && (in[1] == 'x' || in[1] == 'X')) {
        in.remove_prefix(2);
        radix = 16;
    } else if (in.size() >= 2 && in[0] == '0') {
        in.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    constexpr std::uint64_t kCap = std::uint64_t{1} << 32;
    for (char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        unsigned digit = 0;
        if (radix == 16 && is_ascii_hex(c)) {
            digit = static_cast<unsigned>(hex_value(c));
        } else if (c >= '0' && c < '0' + std::min(radix, 10u)) {
            digit = c - '0';
        } else {
            return std::nullopt;
        }
        value = std::min(value * radix + digit, kCap);
    }
    return value;
}

std::vector<std::string_view> split_dots(std::string_view in) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = in.find('.', start);
        parts.push_back(in.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

bool ends_in_number(std::string_view domain) {
    std::vector<std::string_view> parts = split_dots(domain);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return parse_ipv4_number(last).has_value();
}

Expected<std::string> parse_ipv4(std::string_view in) {
    std::vector<std::string_view> parts = split_dots(in);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return url_error("an IPv4 address has more than four parts");
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        auto n = parse_ipv4_number(part);
        if (!n) return url_error("invalid IPv4 address");
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return url_error("IPv4 address part out of range");
    }
    if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) {
        return url_error("IPv4 address out of range");
    }
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!out.empty()) out += '.';
        out += std::to_string((address >> shift) & 0xFF);
    }
    return out;
}

Expected<std::string> parse_ipv6(std::u32string_view in) {
    std::array<std::uint16_t, 8> address{};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    auto at = [&](std::size_t i) { return i < in.size() ? in[i] : kEof; };
    const Error invalid = url_error("invalid IPv6 address");

    if (at(p) == ':') {
        if (at(p + 1) != ':') return invalid;
        p += 2;
        compress = ++piece;
    }
    while (at(p) != kEof) {
        if (piece == 8) return invalid;
        if (at(p) == ':') {
            if (compress) return invalid;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && is_ascii_hex(at(p))) {
            value = value * 0x10 + static_cast<unsigned>(hex_value(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            // An embedded IPv4 address fills the last two pieces.
            if (length == 0) return invalid;
            p -= length;
            if (piece > 6) return invalid;
            int numbers_seen = 0;
            while (at(p) != kEof) {
                std::optional<unsigned> v4;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return invalid;
                    }
                }
                if (!is_ascii_digit(at(p))) return invalid;
                while (is_ascii_digit(at(p))) {
                    const unsigned number = at(p) - '0';
                    if (!v4) {
                        v4 = number;
                    } else if (*v4 == 0) {
                        return invalid;
                    } else {
                        v4 = *v4 * 10 + number;
                    }
                    if (*v4 > 255) return invalid;
                    ++p;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *v4);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return invalid;
            break;
        }
        if (at(p) == ':') {
            ++p;
            if (at(p) == kEof) return invalid;
        } else if (at(p) != kEof) {
            return invalid;
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return invalid;
    }

    // The first longest run of two or more zero pieces is written "::".
    std::optional<std::size_t> zeros_at;
    std::size_t longest = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > longest) {
            longest = j - i;
            zeros_at = i;
        }
        i = j == i ? i + 1 : j;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "[";
    for (std::size_t i = 0; i < 8; ++i) {
        if (zeros_at && i == *zeros_at) {
            out += i == 0 ? "::" : ":";
            i += longest - 1;
            continue;
        }
        const unsigned v = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (v >> shift) & 0xF;
            if (digit != 0 || started || shift == 0) {
                out += kHex[digit];
                started = true;
            }
        }
        if (i != 7) out += ':';
    }
    out += ']';
    return out;
}

Expected<std::string> parse_opaque_host(std::u32string_view in) {
    std::string out;
    for (char32_t c : in) {
        if (forbidden_host_code_point(c)) return url_error("forbidden code point in host");
        percent_encode(out, c, EncodeSet::C0Control);
    }
    return out;
}

struct IdnaCloser {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};

const UIDNA* uts46() {
    static const std::unique_ptr<UIDNA, IdnaCloser> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                          UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                      &status);
        return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? idna : nullptr);
    }();
    return instance.get();
}

bool needs_idna(std::string_view domain) {
    for (char c : domain) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    for (std::string_view label : split_dots(domain)) {
        if (label.size() >= 4 && (label[0] == 'x' || label[0] == 'X') && (label[1] == 'n' || label[1] == 'N') &&
            label[2] == '-' && label[3] == '-') {
            return true;
        }
    }
    return false;
}

// UTS #46 ToASCII without hyphen and DNS length checks. An ASCII name with no
// "xn--" label only needs lower-casing.
Expected<std::string> domain_to_ascii(const std::string& domain) {
    std::string out;
    if (!needs_idna(domain)) {
        out = domain;
        for (char& c : out) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
    } else {
        const UIDNA* idna = uts46();
        if (idna == nullptr) return url_error("international domain names are not available");
        out.resize(domain.size() * 4 + 16);
        for (int attempt = 0; attempt < 2; ++attempt) {
            UErrorCode status = U_ZERO_ERROR;
            UIDNAInfo info = UIDNA_INFO_INITIALIZER;
            const int32_t length =
                uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                       static_cast<int32_t>(out.size()), &info, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
                out.resize(static_cast<std::size_t>(length));
                continue;
            }
            if (U_FAILURE(status)) return url_error("invalid domain");
            constexpr std::uint32_t kUnchecked = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                                 UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                                 UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
            if ((info.errors & ~kUnchecked) != 0) return url_error("invalid domain");
            out.resize(static_cast<std::size_t>(length));
            break;
        }
    }
    if (out.empty()) return url_error("empty host");
    for (unsigned char c : out) {
        if (forbidden_domain_code_point(c)) return url_error("forbidden code point in host");
    }
    return out;
}

Expected<std::string> parse_host(std::u32string_view in, bool special) {
    if (!in.empty() && in.front() == '[') {
        if (in.back() != ']' || in.size() < 2) return url_error("unclosed IPv6 address");
        return parse_ipv6(in.substr(1, in.size() - 2));
    }
    if (!special) return parse_opaque_host(in);
    const std::string domain = utf8::lossy(percent_decode(utf8::from_u32(in)));
    auto ascii = domain_to_ascii(domain);
    if (!ascii) return ascii;
    if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
    return ascii;
}

// ---- paths ------------------------------------------------------------------

bool is_windows_drive_letter(std::u32string_view s, bool normalized = false) {
    return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || (!normalized && s[1] == '|'));
}

bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }

bool is_double_dot(std::string_view s) {
    if (s == "..") return true;
    std::string lower(s);
    for (char& c : lower) c = static_cast<char>(ascii_lower(static_cast<unsigned char>(c)));
    return lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

}  // namespace

// ---- the parser -----------------------------------------------------------------

class UrlParser {
public:
    explicit UrlParser(std::string_view text) {
        std::u32string decoded = utf8::to_u32(utf8::lossy(text));
        std::size_t begin = 0, end = decoded.size();
        while (begin < end && decoded[begin] <= 0x20) ++begin;
        while (end > begin && decoded[end - 1] <= 0x20) --end;
        for (std::size_t i = begin; i < end; ++i) {
            const char32_t c = decoded[i];
            if (c != '\t' && c != '\n' && c != '\r') in_ += c;
        }
    }

    Expected<Url> run();

private:
    enum class State {
        SchemeStart, Scheme, PathOrAuthority, SpecialAuthoritySlashes, SpecialAuthorityIgnoreSlashes,
        Authority, Host, Port, File, FileSlash, FileHost, PathStart, Path, OpaquePath, Query, Fragment,
    };

    char32_t at(std::ptrdiff_t i) const {
        return i >= 0 && static_cast<std::size_t>(i) < in_.size() ? in_[static_cast<std::size_t>(i)] : kEof;
    }
    bool special() const { return special_scheme(url_.scheme_); }
    bool is_path_end(char32_t c) const { return c == '/' || (special() && c == '\\'); }
    std::string buffer_utf8() const { return utf8::from_u32(buffer_); }

    void shorten_path() {
        auto& path = url_.segments_;
        if (url_.scheme_ == "file" && path.size() == 1 && path[0].size() == 2 &&
            is_windows_drive_letter(utf8::to_u32(path[0]), true)) {
            return;
        }
        if (!path.empty()) path.pop_back();
    }

    std::u32string in_;
    std::u32string buffer_;
    Url url_;
};

Expected<Url> UrlParser::run() {
    State state = State::SchemeStart;
    bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
    std::string path_buffer;

    for (std::ptrdiff_t p = 0;; ++p) {
        const char32_t c = at(p);
        switch (state) {
            case State::SchemeStart:
                if (!is_ascii_alpha(c)) return url_error("missing scheme");
                buffer_ += ascii_lower(c);
                state = State::Scheme;
                break;

            case State::Scheme:
                if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
                    buffer_ += ascii_lower(c);
                } else if (c == ':') {
                    url_.scheme_ = buffer_utf8();
                    buffer_.clear();
                    if (url_.scheme_ == "file") {
                        state = State::File;
                    } else if (special()) {
                        state = State::SpecialAuthoritySlashes;
                    } else if (at(p + 1) == '/') {
                        state = State::PathOrAuthority;
                        ++p;
                    } else {
                        url_.opaque_path_ = std::string();
                        state = State::OpaquePath;
                    }
                } else {
                    return url_error("missing scheme");
                }
                break;

            case State::PathOrAuthority:
                if (c == '/') {
                    state = State::Authority;
                } else {
                    state = State::Path;
                    --p;
                }
                break;

            case State::SpecialAuthoritySlashes:
                state = State::SpecialAuthorityIgnoreSlashes;
                if (c == '/' && at(p + 1) == '/') {
                    ++p;
                } else {
                    --p;
                }
                break;

            case State::SpecialAuthorityIgnoreSlashes:
                if (c != '/' && c != '\\') {
                    state = State::Authority;
                    --p;
                }
                break;

            case State::Authority:
                if (c == '@') {
                    if (at_sign_seen) buffer_.insert(0, U"%40");
                    at_sign_seen = true;
                    for (char32_t b : buffer_) {
                        if (b == ':' && !password_token_seen) {
                            password_token_seen = true;
                            continue;
                        }
                        percent_encode(password_token_seen ? url_.password_ : url_.username_, b,
                                       EncodeSet::Userinfo);
                    }
                    buffer_.clear();
                } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
                    if (at_sign_seen && buffer_.empty()) return url_error("missing host");
                    p -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
                    buffer_.clear();
                    state = State::Host;
                } else {
                    buffer_ += c;
                }
                break;

            case State::Host:
                if (c == ':' && !inside_brackets) {
                    if (buffer_.empty()) return url_error("missing host");
                    auto host = parse_host(buffer_, special());
                    if (!host) return std::move(host).error();
                    url_.host_ = std::move(*host);
                    buffer_.clear();
                    state = State::Port;
                } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
                    --p;
                    if (special() && buffer_.empty()) return url_error("missing host");
                    auto host = parse_host(buffer_, special());
                    if (!host) return std::move(host).error();
                    url_.host_ = std::move(*host);
                    buffer_.clear();
                    state = State::PathStart;
                } else {
                    if (c == '[') inside_brackets = true;
                    if (c == ']') inside_brackets = false;
                    buffer_ += c;
                }
                break;

            case State::Port:
                if (is_ascii_digit(c)) {
                    buffer_ += c;
                } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
                    if (!buffer_.empty()) {
                        std::size_t first = buffer_.find_first_not_of(U'0');
                        const std::u32string digits = first == std::u32string::npos ? U"" : buffer_.substr(first);
                        if (digits.size() > 5) return url_error("port out of range");
                        std::uint32_t port = 0;
                        for (char32_t d : digits) port = port * 10 + (d - '0');
                        if (port > 65535) return url_error("port out of range");
                        if (default_port(url_.scheme_) == port) {
                            url_.port_.reset();
                        } else {
                            url_.port_ = static_cast<std::uint16_t>(port);
                        }
                        buffer_.clear();
                    }
                    state = State::PathStart;
                    --p;
                } else {
                    return url_error("invalid port");
                }
                break;

            case State::File:
                url_.host_ = std::string();
                if (c == '/' || c == '\\') {
                    state = State::FileSlash;
                } else {
                    state = State::Path;
                    --p;
                }
                break;

            case State::FileSlash:
                if (c == '/' || c == '\\') {
                    state = State::FileHost;
                } else {
                    state = State::Path;
                    --p;
                }
                break;

            case State::FileHost:
                if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                    --p;
                    if (is_windows_drive_letter(buffer_)) {
                        // "file://C:/x": the drive letter starts the path.
                        path_buffer = buffer_utf8();
                        buffer_.clear();
                        state = State::Path;
                    } else if (buffer_.empty()) {
                        url_.host_ = std::string();
                        state = State::PathStart;
                    } else {
                        auto host = parse_host(buffer_, true);
                        if (!host) return std::move(host).error();
                        url_.host_ = *host == "localhost" ? std::string() : std::move(*host);
                        buffer_.clear();
                        state = State::PathStart;
                    }
                } else {
                    buffer_ += c;
                }
                break;

            case State::PathStart:
                if (special()) {
                    state = State::Path;
                    if (c != '/' && c != '\\') --p;
                } else if (c == '?') {
                    url_.query_ = std::string();
                    state = State::Query;
                } else if (c == '#') {
                    url_.fragment_ = std::string();
                    state = State::Fragment;
                } else if (c != kEof) {
                    state = State::Path;
                    if (c != '/') --p;
                }
                break;

            case State::Path:
                if (c == kEof || is_path_end(c) || c == '?' || c == '#') {
                    if (is_double_dot(path_buffer)) {
                        shorten_path();
                        if (!is_path_end(c)) url_.segments_.emplace_back();
                    } else if (is_single_dot(path_buffer)) {
                        if (!is_path_end(c)) url_.segments_.emplace_back();
                    } else {
                        if (url_.scheme_ == "file" && url_.segments_.empty() &&
                            is_windows_drive_letter(utf8::to_u32(path_buffer))) {
                            path_buffer[1] = ':';
                        }
                        url_.segments_.push_back(path_buffer);
                    }
                    path_buffer.clear();
                    if (c == '?') {
                        url_.query_ = std::string();
                        state = State::Query;
                    } else if (c == '#') {
                        url_.fragment_ = std::string();
                        state = State::Fragment;
                    }
                } else {
                    percent_encode(path_buffer, c, EncodeSet::Path);
                }
                break;

            case State::OpaquePath:
                if (c == '?') {
                    url_.query_ = std::string();
                    state = State::Query;
                } else if (c == '#') {
                    url_.fragment_ = std::string();
                    state = State::Fragment;
                } else if (c != kEof) {
                    percent_encode(*url_.opaque_path_, c, EncodeSet::C0Control);
                }
                break;

            case State::Query:
                if (c == '#') {
                    url_.fragment_ = std::string();
                    state = State::Fragment;
                } else if (c != kEof) {
                    percent_encode(*url_.query_, c, special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
                }
                break;

            case State::Fragment:
                if (c != kEof) percent_encode(*url_.fragment_, c, EncodeSet::Fragment);
                break;
        }
        if (at(p) == kEof && p >= 0) break;
    }
    return std::move(url_);
}

// ---- Url ------------------------------------------------------------------------

Expected<Url> Url::parse(std::string_view input) { return UrlParser(input).run(); }

bool Url::is_special() const { return special_scheme(scheme_); }

std::string Url::path() const {
    if (opaque_path_) return *opaque_path_;
    std::string out;
    for (const std::string& segment : segments_) {
        out += '/';
        out += segment;
    }
    return out;
}

std::string Url::serialize() const {
    std::string out = scheme_ + ":";
    if (host_) {
        out += "//";
        if (!username_.empty() || !password_.empty()) {
            out += username_;
            if (!password_.empty()) out += ":" + password_;
            out += '@';
        }
        out += *host_;
        if (port_) out += ":" + std::to_string(*port_);
    } else if (!opaque_path_ && segments_.size() > 1 && segments_[0].empty()) {
        // Keeps "web+demo:/.//not-a-host/" from reading back with a host.
        out += "/.";
    }
    out += path();
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    return out;
}

std::string Url::origin() const {
    if (scheme_ == "blob") {
        auto inner = Url::parse(path());
        if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
        return "null";
    }
    if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" || scheme_ == "ftp") {
        std::string out = scheme_ + "://" + host_.value_or(std::string());
        if (port_) out += ":" + std::to_string(*port_);
        return out;
    }
    return "null";
}

bool Url::set_port(std::optional<std::uint16_t> port) {
    if (!host_ || host_->empty() || scheme_ == "file") return false;
    if (port && default_port(scheme_) == *port) port.reset();
    port_ = port;
    return true;
}

}  // namespace wm
