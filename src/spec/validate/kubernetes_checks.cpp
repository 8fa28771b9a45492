#include "wm/spec/kubernetes_checks.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

#include "char_classes.hpp"

namespace wm::spec {

namespace {

using char_classes::is_ascii_digit;
using char_classes::is_ascii_letter;

bool is_label_char(char c) { return (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '-'; }

// A piece of a DNS name: at most 63 bytes, may be empty.
bool is_dns_piece(std::string_view piece) {
    if (piece.empty()) return true;
    return is_dns_label(piece, 63);
}

// The number part of a quantity. The grammar is checked by hand: the
// standard readers take hexadecimal, "inf", "nan", leading blanks and the
// locale's decimal comma.
bool is_non_negative_finite_number(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    std::size_t unsigned_start = pos;
    auto digits = [&] {
        std::size_t from = pos;
        while (pos < text.size() && is_ascii_digit(text[pos])) ++pos;
        return text.substr(from, pos - from);
    };
    std::string_view int_digits = digits();
    std::string_view frac_digits;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        frac_digits = digits();
    }
    if (int_digits.empty() && frac_digits.empty()) return false;
    bool exponent_negative = false;
    std::string_view exponent_digits;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) exponent_negative = text[pos++] == '-';
        exponent_digits = digits();
        if (exponent_digits.empty()) return false;
    }
    if (pos != text.size()) return false;

    std::size_t int_zeros = int_digits.find_first_not_of('0');
    std::size_t frac_zeros = frac_digits.find_first_not_of('0');
    if (int_zeros == std::string_view::npos && frac_zeros == std::string_view::npos) return true;  // zero, -0 too
    if (negative) return false;

    std::string_view unsigned_text = text.substr(unsigned_start);
    double value = 0;
    auto [end, ec] = std::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), value);
    if (ec == std::errc()) return end == unsigned_text.data() + unsigned_text.size();
    // Out of range: an overflow when the number is at least 1, else a tiny
    // positive number. Written as 0.d… × 10^magnitude, it is at least 1 when
    // the magnitude is.
    long long exponent = 0;
    for (char c : exponent_digits) exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000'000LL);
    if (exponent_negative) exponent = -exponent;
    long long magnitude = int_zeros != std::string_view::npos
                              ? static_cast<long long>(int_digits.size() - int_zeros) + exponent
                              : exponent - static_cast<long long>(frac_zeros);
    return magnitude < 1;
}

constexpr std::array<std::string_view, 9> kQuantitySuffixes = {"m", "k", "M", "G", "T", "Ki", "Mi", "Gi", "Ti"};

}  // namespace

bool is_dns_label(std::string_view text, std::size_t max_bytes) {
    if (text.empty() || text.size() > max_bytes) return false;
    if (text.front() == '-' || text.back() == '-') return false;
    return std::all_of(text.begin(), text.end(), is_label_char);
}

bool is_dns_name(std::string_view text) {
    if (text.size() > 253) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = text.find('.', start);
        if (!is_dns_piece(text.substr(start, dot == std::string_view::npos ? dot : dot - start))) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

bool is_quantity(std::string_view text) {
    std::size_t cut = text.size();
    while (cut > 0 && is_ascii_letter(text[cut - 1])) --cut;
    std::string_view suffix = text.substr(cut);
    if (!suffix.empty() &&
        std::find(kQuantitySuffixes.begin(), kQuantitySuffixes.end(), suffix) == kQuantitySuffixes.end()) {
        return false;
    }
    return is_non_negative_finite_number(text.substr(0, cut));
}

bool is_object_key(std::string_view key) {
    if (key.empty() || key.size() > 253 || key == "." || key == "..") return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == '_';
    });
}

bool is_reserved_pod_annotation(std::string_view key) {
    // The prefixes imply the lengths: nothing shorter than a prefix begins with it.
    constexpr std::string_view kSecurityPrefixes[] = {
        "container.apparmor.security.beta.kubernetes.io/",
        "seccomp.security.alpha.kubernetes.io/",
        "container.seccomp.security.alpha.kubernetes.io/",
    };
    if (key.starts_with(kProductAnnotationPrefix)) return true;
    for (std::string_view prefix : kSecurityPrefixes) {
        if (key.starts_with(prefix)) return true;
    }
    return key == "openshift.io/required-scc";
}

bool is_pod_field_path(std::string_view text) {
    constexpr std::string_view kFields[] = {
        "metadata.name", "metadata.namespace",      "metadata.uid",   "spec.nodeName", "spec.serviceAccountName",
        "status.hostIP", "status.hostIPs",          "status.podIP",   "status.podIPs",
    };
    for (std::string_view field : kFields) {
        if (text == field) return true;
    }
    for (std::string_view map : {std::string_view("metadata.labels['"), std::string_view("metadata.annotations['")}) {
        if (text.size() > map.size() + 2 && text.starts_with(map) && text.ends_with("']")) {
            std::string_view key = text.substr(map.size(), text.size() - map.size() - 2);
            return key.find('\'') == std::string_view::npos;
        }
    }
    return false;
}

bool is_volume_field_path(std::string_view text) {
    if (text == "metadata.labels" || text == "metadata.annotations") return true;
    return text.starts_with("metadata.") && is_pod_field_path(text);
}

bool is_resource_field(std::string_view text) {
    constexpr std::string_view kFields[] = {
        "limits.cpu",   "limits.memory",   "limits.ephemeral-storage",
        "requests.cpu", "requests.memory", "requests.ephemeral-storage",
    };
    return std::find(std::begin(kFields), std::end(kFields), text) != std::end(kFields);
}

bool is_relative_volume_path(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string_view piece = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (piece.empty() || piece == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace wm::spec
