#include "wm/spec/reader.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "wm/core/quoted.hpp"

namespace wm::spec {

std::string path_text(std::span<const PathSegment> path) {
    if (path.empty()) return ".";
    std::string out;
    bool first = true;
    for (const auto& seg : path) {
        switch (seg.kind) {
            case PathSegment::Kind::Index:
                out += '[';
                out += std::to_string(seg.index);
                out += ']';
                break;
            case PathSegment::Kind::Key:
            case PathSegment::Kind::Variant:
                if (!first) out += '.';
                out += seg.name;
                break;
            case PathSegment::Kind::Unknown:
                if (!first) out += '.';
                out += '?';
                break;
        }
        first = false;
    }
    return out;
}

std::string ReadError::text() const {
    if (path == ".") return message;
    return path + ": " + message;
}

std::string float_text(double value) {
    if (!std::isfinite(value)) {
        if (std::isnan(value)) return "NaN";
        return value < 0 ? "-inf" : "inf";
    }
    // Fixed notation of the shortest round trip: 1e300 is written out in full.
    std::array<char, 512> buf{};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
    std::string out(buf.data(), res.ptr);
    if (out.find('.') == std::string::npos) out += ".0";
    return out;
}

std::string found_text(const Json& value, bool redact_strings) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_integer:
            return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Json::value_t::number_unsigned:
            return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
        case Json::value_t::string:
            if (redact_strings) return "string (redacted)";
            return "string " + quoted(value.get_ref<const std::string&>());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        case Json::value_t::binary: return "byte array";
        case Json::value_t::discarded: break;
    }
    return "unit value";
}

std::string name_list(std::span<const std::string_view> names) {
    auto tick = [](std::string_view n) { return "`" + std::string(n) + "`"; };
    if (names.size() == 1) return tick(names[0]);
    if (names.size() == 2) return tick(names[0]) + " or " + tick(names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += tick(names[i]);
    }
    return out;
}

FieldReader::Scope FieldReader::key(std::string_view key) {
    path_.push_back(PathSegment{PathSegment::Kind::Key, std::string(key), 0});
    return Scope(*this);
}

FieldReader::Scope FieldReader::index(std::size_t index) {
    path_.push_back(PathSegment{PathSegment::Kind::Index, {}, index});
    return Scope(*this);
}

FieldReader::Scope FieldReader::variant(std::string_view name) {
    path_.push_back(PathSegment{PathSegment::Kind::Variant, std::string(name), 0});
    return Scope(*this);
}

bool FieldReader::fail(std::string message) {
    if (!error_) error_ = ReadError{path_text(path_), std::move(message)};
    return false;
}

bool FieldReader::missing_field(std::string_view key) {
    return fail("missing field `" + std::string(key) + "`");
}

bool FieldReader::unknown_field(std::string_view key, std::span<const std::string_view> expected) {
    if (expected.empty()) return fail("unknown field `" + std::string(key) + "`, there are no fields");
    return fail("unknown field `" + std::string(key) + "`, expected " + name_list(expected));
}

bool FieldReader::duplicate_field(std::string_view key) {
    return fail("duplicate field `" + std::string(key) + "`");
}

bool FieldReader::invalid_type(const Json& found, std::string_view expected, bool redact_strings) {
    return fail("invalid type: " + found_text(found, redact_strings) + ", expected " + std::string(expected));
}

bool FieldReader::invalid_value(const Json& found, std::string_view expected) {
    return invalid_value_text(found_text(found), expected);
}

bool FieldReader::invalid_value_text(std::string_view found, std::string_view expected) {
    return fail("invalid value: " + std::string(found) + ", expected " + std::string(expected));
}

bool FieldReader::invalid_length(std::size_t length, std::string_view expected) {
    return fail("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

bool FieldReader::unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
    if (expected.empty()) return fail("unknown variant `" + std::string(name) + "`, there are no variants");
    return fail("unknown variant `" + std::string(name) + "`, expected " + name_list(expected));
}

namespace detail {

bool read_unsigned(FieldReader& r, const Json& v, std::uint64_t max, std::string_view expected,
                   std::uint64_t& out) {
    if (v.is_number_unsigned()) {
        auto n = v.get<std::uint64_t>();
        if (n > max) return r.invalid_value(v, expected);
        out = n;
        return true;
    }
    if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        if (n < 0 || static_cast<std::uint64_t>(n) > max) return r.invalid_value(v, expected);
        out = static_cast<std::uint64_t>(n);
        return true;
    }
    return r.invalid_type(v, expected);
}

bool read_signed(FieldReader& r, const Json& v, std::int64_t min, std::int64_t max, std::string_view expected,
                 std::int64_t& out) {
    if (v.is_number_unsigned()) {
        auto n = v.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(max)) return r.invalid_value(v, expected);
        out = static_cast<std::int64_t>(n);
        return true;
    }
    if (v.is_number_integer()) {
        auto n = v.get<std::int64_t>();
        if (n < min || n > max) return r.invalid_value(v, expected);
        out = n;
        return true;
    }
    return r.invalid_type(v, expected);
}

bool read_enum_index(FieldReader& r, const Json& v, std::span<const std::string_view> names, std::size_t& out) {
    auto match = [&](const std::string& name) -> bool {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                out = i;
                return true;
            }
        }
        return r.unknown_variant(name, names);
    };
    if (v.is_string()) return match(v.get_ref<const std::string&>());
    if (v.is_object()) {
        if (v.size() != 1) return r.invalid_value_text("map", "map with a single key");
        auto it = v.begin();
        const std::string& name = it.key();
        const Json& content = it.value();
        if (!match(name)) return false;
        auto scope = r.variant(name);
        if (!content.is_null()) return r.invalid_type(content, "unit");
        return true;
    }
    return r.invalid_type(v, "string or map");
}

}  // namespace detail

std::span<const std::string_view> EnumTraits<AgentKind>::names() {
    static const std::array<std::string_view, kAgentKinds.size()> names = [] {
        std::array<std::string_view, kAgentKinds.size()> out{};
        for (std::size_t i = 0; i < kAgentKinds.size(); ++i) out[i] = agent_kind_name(kAgentKinds[i]);
        return out;
    }();
    return names;
}

bool Codec<LabelSelector>::read(FieldReader& r, const Json& v, LabelSelector& out) {
    auto selector = LabelSelector::from_value(v);
    if (!selector) return r.fail(selector.error());
    out = std::move(*selector);
    return true;
}

Json Codec<LabelSelector>::write(const LabelSelector& s) { return s.to_json_value(); }

}  // namespace wm::spec
