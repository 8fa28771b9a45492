#pragma once
// Semantic versions (Semantic Versioning 2.0.0, parsed strictly: no white space,
// no prefix) and version requirements: comparators separated by commas, each an
// optional operator (=, >, >=, <, <=, ~, ^; none means ^) and a version whose
// minor and patch may be missing or written as wildcards; "*" alone allows all.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/result.hpp"

namespace wm::spec {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre;    // pre-release identifiers joined by ".", empty for none
    std::string build;  // build metadata, empty for none

    // Errors name the part: "unexpected end of input while parsing minor
    // version number", "invalid leading zero in patch version number", ...
    static Result<Version> parse(std::string_view text);
    std::string to_string() const;

    // Precedence order; build metadata breaks ties only so that the order is total.
    std::strong_ordering operator<=>(const Version& other) const;
    bool operator==(const Version& other) const = default;
};

// Pre-release precedence: no pre-release ranks above any pre-release.
std::strong_ordering compare_prerelease(std::string_view a, std::string_view b);

enum class VersionOp { Exact, Greater, GreaterEq, Less, LessEq, Tilde, Caret, Wildcard };

struct Comparator {
    VersionOp op = VersionOp::Caret;
    std::uint64_t major = 0;
    std::optional<std::uint64_t> minor;
    std::optional<std::uint64_t> patch;
    std::string pre;

    bool matches(const Version& v) const;
    bool operator==(const Comparator&) const = default;
};

struct VersionReq {
    std::vector<Comparator> comparators;  // empty: every version

    static Result<VersionReq> parse(std::string_view text);
    // Every comparator matches; a pre-release version only when a comparator
    // names the same major.minor.patch with a pre-release.
    bool matches(const Version& v) const;
    bool operator==(const VersionReq&) const = default;
};

}  // namespace wm::spec
