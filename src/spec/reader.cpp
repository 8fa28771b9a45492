#include "wm/spec/reader.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <memory>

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

Error ReadError::to_error() const { return Error(text(), std::make_shared<ReadError>(*this)); }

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

// ---------------------------------------------------------------------------
// Records

Field::Field() = default;
Field::Field(const Field&) = default;
Field::Field(Field&&) noexcept = default;
Field& Field::operator=(const Field&) = default;
Field& Field::operator=(Field&&) noexcept = default;
Field::~Field() = default;

bool Field::read_into(FieldReader& r, const Json& value, void* record) const {
    if (custom) return custom->read(r, value, record);
    return read(r, value, locate(record, member));
}

void Field::set_absent(void* record) const {
    if (custom) return custom->set_absent(record);
    if (reset) reset(locate(record, member), default_value.get());
}

bool Field::is_absent(const void* record) const {
    if (always_written) return false;
    if (omit) return omit(record);
    if (custom) return custom->is_absent(record);
    if (!is_default) return false;
    return is_default(locate(const_cast<void*>(record), member), default_value.get());
}

Json Field::write_from(const void* record) const {
    if (custom) return custom->write(record);
    return write(locate(const_cast<void*>(record), member));
}

std::string RecordTable::kind_text() const { return "struct " + std::string(name); }

std::string RecordTable::array_text() const {
    return "struct " + std::string(name) + " with " + std::to_string(fields.size()) +
           (fields.size() == 1 ? " element" : " elements");
}

std::vector<std::string_view> RecordTable::key_names() const {
    std::vector<std::string_view> names;
    for (const auto& f : fields) {
        names.push_back(f.key);
        names.insert(names.end(), f.aliases.begin(), f.aliases.end());
    }
    return names;
}

std::optional<std::size_t> RecordTable::find(std::string_view key) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].key == key) return i;
        for (auto alias : fields[i].aliases)
            if (alias == key) return i;
    }
    return std::nullopt;
}

bool read_fields(FieldReader& r, const Json& v, const RecordTable& table, void* out) {
    const auto& fields = table.fields;
    if (v.is_object()) {
        std::vector<bool> seen(fields.size(), false);
        for (const auto& [key, value] : v.items()) {
            auto index = table.find(key);
            if (!index) {
                auto scope = r.key(key);
                auto names = table.key_names();
                return r.unknown_field(key, names);
            }
            if (seen[*index]) return r.duplicate_field(fields[*index].key);
            seen[*index] = true;
            auto scope = r.key(key);
            if (!fields[*index].read_into(r, value, out)) return false;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (seen[i]) continue;
            if (fields[i].presence == Presence::Required) return r.missing_field(fields[i].key);
            fields[i].set_absent(out);
        }
        return true;
    }
    if (v.is_array()) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i < v.size()) {
                auto scope = r.index(i);
                if (!fields[i].read_into(r, v[i], out)) return false;
            } else if (fields[i].presence == Presence::Required) {
                return r.invalid_length(i, table.array_text());
            } else {
                fields[i].set_absent(out);
            }
        }
        if (v.size() > fields.size()) return r.invalid_length(v.size(), "fewer elements in array");
        return true;
    }
    return r.invalid_type(v, table.kind_text(), table.redact_found_strings);
}

Json write_fields(const RecordTable& table, const void* record) {
    Json out = Json::object();
    for (const auto& f : table.fields) {
        if (f.is_absent(record)) continue;
        out[std::string(f.key)] = f.write_from(record);
    }
    return out;
}

std::span<const std::string_view> EnumTraits<AgentKind>::names() {
    static const std::array<std::string_view, kAgentKinds.size()> names = [] {
        std::array<std::string_view, kAgentKinds.size()> out{};
        for (std::size_t i = 0; i < kAgentKinds.size(); ++i) out[i] = agent_kind_name(kAgentKinds[i]);
        return out;
    }();
    return names;
}

bool Codec<std::string>::read(FieldReader& r, const Json& v, std::string& out) {
    if (!v.is_string()) return r.invalid_type(v, expected);
    out = v.get_ref<const std::string&>();
    return true;
}
Json Codec<std::string>::write(const std::string& s) { return Json(s); }

bool Codec<bool>::read(FieldReader& r, const Json& v, bool& out) {
    if (!v.is_boolean()) return r.invalid_type(v, "a boolean");
    out = v.get<bool>();
    return true;
}
Json Codec<bool>::write(bool b) { return Json(b); }

bool Codec<double>::read(FieldReader& r, const Json& v, double& out) {
    if (!v.is_number()) return r.invalid_type(v, "f64");
    out = v.get<double>();
    return true;
}
Json Codec<double>::write(double d) { return Json(d); }

bool Codec<Json>::read(FieldReader&, const Json& v, Json& out) {
    out = v;
    return true;
}
Json Codec<Json>::write(const Json& v) { return v; }

namespace detail {
#define WM_SPEC_INSTANTIATED_SLOTS(T) WM_SPEC_SLOTS(T, )
WM_SPEC_COMMON_SLOT_TYPES(WM_SPEC_INSTANTIATED_SLOTS)
#undef WM_SPEC_INSTANTIATED_SLOTS
}  // namespace detail

bool Codec<LabelSelector>::read(FieldReader& r, const Json& v, LabelSelector& out) {
    auto selector = LabelSelector::from_value(v);
    if (!selector) return r.fail(selector.error());
    out = std::move(*selector);
    return true;
}

Json Codec<LabelSelector>::write(const LabelSelector& s) { return s.to_json_value(); }

}  // namespace wm::spec
