#pragma once
// The typed reading engine of spec documents.
//
// A record is described once, as a table of fields (key, further names, value
// type, presence and when the writer leaves it out); the same table reads the
// record from the spec value tree and writes it back. Reading follows one
// contract for every record:
//   - a table is read key by key in ascending byte order; unknown keys fail,
//     then the required fields are checked in declared order;
//   - an array is read positionally (element i is field i);
//   - the first failure ends the read and carries the path of the deepest
//     value involved ("browser.viewport.width", "cookies[1]", "[2]").
//
// Adding a record:
//
//   struct Viewport {
//       std::uint32_t width = 0;
//       std::uint32_t height = 0;
//       std::optional<double> device_scale_factor;
//       bool mobile = false;
//       static const RecordDef<Viewport>& schema();
//       bool operator==(const Viewport&) const = default;
//   };
//
//   const RecordDef<Viewport>& Viewport::schema() {
//       static const RecordDef<Viewport> def{"Viewport", {
//           required("width", &Viewport::width),
//           required("height", &Viewport::height),
//           optional("deviceScaleFactor", &Viewport::device_scale_factor),
//           defaulted("mobile", &Viewport::mobile, false),
//       }};
//       return def;
//   }
//
// and then read_value<Viewport>(value), or use Viewport as the type of a
// field of another record, of a list or of a map. Enumerations read from their
// names get an EnumTraits specialisation; value forms with their own shapes get
// a Codec specialisation (see value_forms.hpp).

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"
#include "wm/core/selector.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

// ---------------------------------------------------------------------------
// Field path and errors

struct PathSegment {
    enum class Kind { Key, Index, Variant, Unknown };
    Kind kind = Kind::Key;
    std::string name;       // Key and Variant
    std::size_t index = 0;  // Index
};

// "." for the empty path; keys joined by ".", indexes as "[i]" with no dot.
std::string path_text(std::span<const PathSegment> path);

// A failure of typed reading: the message and the path of the value it concerns.
// A failed read_value() returns an error whose message is text() and whose
// payload is this record (ReadError::of finds it).
struct ReadError final : ErrorPayload {
    std::string path = ".";
    std::string message;

    ReadError() = default;
    ReadError(std::string path, std::string message) : path(std::move(path)), message(std::move(message)) {}

    // "{path}: {message}", or the message alone when the path is ".".
    std::string text() const;
    Error to_error() const;
    static const ReadError* of(const Error& error) { return error.find_payload<ReadError>(); }
};

// What the invalid-type and invalid-value messages say was found:
// "null", "boolean `true`", "integer `-1`", "floating point `2.0`",
// "string \"x\"", "sequence", "map". With `redact_strings` a string is
// shown as "string (redacted)" (slots that hold secret references).
std::string found_text(const Json& value, bool redact_strings = false);

// The shortest decimal text that reads back as `value`, never with an
// exponent, always with a decimal point ("2.0", "1.5", "-0.0").
std::string float_text(double value);

// `a`; `a` or `b`; one of `a`, `b`, `c`.
std::string name_list(std::span<const std::string_view> names);

// Carries the field path down a read and keeps the first failure.
class FieldReader {
public:
    class [[nodiscard]] Scope {
    public:
        explicit Scope(FieldReader& reader) : reader_(&reader) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() { reader_->path_.pop_back(); }

    private:
        FieldReader* reader_;
    };

    Scope key(std::string_view key);
    Scope index(std::size_t index);
    Scope variant(std::string_view name);

    const std::vector<PathSegment>& path() const { return path_; }

    // Records `message` at the current path unless a failure is already
    // recorded (the innermost level records first). Always returns false so
    // readers can `return r.fail(...)`.
    bool fail(std::string message);
    bool missing_field(std::string_view key);
    bool unknown_field(std::string_view key, std::span<const std::string_view> expected);
    bool duplicate_field(std::string_view key);
    bool invalid_type(const Json& found, std::string_view expected, bool redact_strings = false);
    bool invalid_value(const Json& found, std::string_view expected);
    bool invalid_value_text(std::string_view found, std::string_view expected);
    bool invalid_length(std::size_t length, std::string_view expected);
    bool unknown_variant(std::string_view name, std::span<const std::string_view> expected);

    bool failed() const { return error_.has_value(); }
    const std::optional<ReadError>& error() const { return error_; }

private:
    std::vector<PathSegment> path_;
    std::optional<ReadError> error_;
};

// The former name, kept while code written against it lands; use FieldReader.
using Reader = FieldReader;

// ---------------------------------------------------------------------------
// Value codecs: how one C++ type is read from and written to a spec value.
//
//   static bool read(FieldReader&, const Json&, T& out);
//   static Json write(const T&);

template <class T>
concept SpecRecord = requires {
    { T::schema() } -> std::same_as<const RecordDef<T>&>;
};

// Enumerations read from their names: specialise EnumTraits with
//   static std::span<const std::string_view> names();  // declared order
// The enumerator values are the positions in that list.
template <class E>
concept SpecEnum = std::is_enum_v<E> && requires {
    { EnumTraits<E>::names() } -> std::convertible_to<std::span<const std::string_view>>;
};

// Shared parts of the codecs.
namespace detail {
bool read_unsigned(FieldReader& r, const Json& v, std::uint64_t max, std::string_view expected,
                   std::uint64_t& out);
bool read_signed(FieldReader& r, const Json& v, std::int64_t min, std::int64_t max,
                 std::string_view expected, std::int64_t& out);
// At most 1 MiB worth of elements is reserved, whatever the array announces.
inline std::size_t reserve_count(std::size_t announced, std::size_t element_size) {
    return std::min(announced, (std::size_t{1} << 20) / std::max<std::size_t>(element_size, 1));
}
bool read_enum_index(FieldReader& r, const Json& v, std::span<const std::string_view> names,
                     std::size_t& out);
}  // namespace detail

// The codecs of plain values are compiled once, in reader.cpp.
template <>
struct Codec<std::string> {
    static constexpr std::string_view expected = "a string";
    static bool read(FieldReader& r, const Json& v, std::string& out);
    static Json write(const std::string& s);
};

template <>
struct Codec<bool> {
    static bool read(FieldReader& r, const Json& v, bool& out);
    static Json write(bool b);
};

template <class T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
    static constexpr std::string_view expected() {
        if constexpr (sizeof(T) == 1) return "u8";
        else if constexpr (sizeof(T) == 2) return "u16";
        else if constexpr (sizeof(T) == 4) return "u32";
        else return "u64";
    }
    static bool read(FieldReader& r, const Json& v, T& out) {
        std::uint64_t n = 0;
        if (!detail::read_unsigned(r, v, std::numeric_limits<T>::max(), expected(), n)) return false;
        out = static_cast<T>(n);
        return true;
    }
    static Json write(T n) { return Json(static_cast<std::uint64_t>(n)); }
};

template <class T>
    requires(std::is_integral_v<T> && std::is_signed_v<T>)
struct Codec<T> {
    static constexpr std::string_view expected() {
        if constexpr (sizeof(T) == 1) return "i8";
        else if constexpr (sizeof(T) == 2) return "i16";
        else if constexpr (sizeof(T) == 4) return "i32";
        else return "i64";
    }
    static bool read(FieldReader& r, const Json& v, T& out) {
        std::int64_t n = 0;
        if (!detail::read_signed(r, v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                                 expected(), n))
            return false;
        out = static_cast<T>(n);
        return true;
    }
    static Json write(T n) {
        if (n >= 0) return Json(static_cast<std::uint64_t>(n));
        return Json(static_cast<std::int64_t>(n));
    }
};

template <>
struct Codec<double> {
    static bool read(FieldReader& r, const Json& v, double& out);
    static Json write(double d);
};

// Any spec value, held unchanged; never fails.
template <>
struct Codec<Json> {
    static bool read(FieldReader& r, const Json& v, Json& out);
    static Json write(const Json& v);
};

// Null gives nothing; any other value is read as T.
template <class T>
struct Codec<std::optional<T>> {
    static bool read(FieldReader& r, const Json& v, std::optional<T>& out) {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        T value{};
        if (!Codec<T>::read(r, v, value)) return false;
        out = std::move(value);
        return true;
    }
    static Json write(const std::optional<T>& v) { return v ? Codec<T>::write(*v) : Json(nullptr); }
};

template <class T>
struct Codec<std::vector<T>> {
    static bool read(FieldReader& r, const Json& v, std::vector<T>& out) {
        if (!v.is_array()) return r.invalid_type(v, "a sequence");
        out.clear();
        out.reserve(detail::reserve_count(v.size(), sizeof(T)));
        std::size_t i = 0;
        for (const Json& element : v) {
            auto scope = r.index(i++);
            T value{};
            if (!Codec<T>::read(r, element, value)) return false;
            out.push_back(std::move(value));
        }
        return true;
    }
    static Json write(const std::vector<T>& list) {
        Json out = Json::array();
        for (const T& item : list) out.push_back(Codec<T>::write(item));
        return out;
    }
};

template <class T>
struct Codec<std::map<std::string, T>> {
    static bool read(FieldReader& r, const Json& v, std::map<std::string, T>& out) {
        if (!v.is_object()) return r.invalid_type(v, "a map");
        out.clear();
        for (const auto& [key, element] : v.items()) {
            auto scope = r.key(key);
            T value{};
            if (!Codec<T>::read(r, element, value)) return false;
            out.emplace(key, std::move(value));
        }
        return true;
    }
    static Json write(const std::map<std::string, T>& map) {
        Json out = Json::object();
        for (const auto& [key, item] : map) out[key] = Codec<T>::write(item);
        return out;
    }
};

// A pair read from an array of exactly two elements ("portRange").
template <class A, class B>
struct Codec<std::pair<A, B>> {
    static bool read(FieldReader& r, const Json& v, std::pair<A, B>& out) {
        static constexpr std::string_view expected = "an array of length 2";
        if (!v.is_array()) return r.invalid_type(v, expected);
        if (v.size() < 1) return r.invalid_length(0, expected);
        {
            auto scope = r.index(0);
            if (!Codec<A>::read(r, v[0], out.first)) return false;
        }
        if (v.size() < 2) return r.invalid_length(1, expected);
        {
            auto scope = r.index(1);
            if (!Codec<B>::read(r, v[1], out.second)) return false;
        }
        if (v.size() > 2) return r.invalid_length(v.size(), "fewer elements in array");
        return true;
    }
    static Json write(const std::pair<A, B>& p) {
        return Json::array({Codec<A>::write(p.first), Codec<B>::write(p.second)});
    }
};

// A string naming one variant, or a one-key table naming it with null content.
template <SpecEnum E>
struct Codec<E> {
    static bool read(FieldReader& r, const Json& v, E& out) {
        std::size_t index = 0;
        if (!detail::read_enum_index(r, v, EnumTraits<E>::names(), index)) return false;
        out = static_cast<E>(index);
        return true;
    }
    static Json write(E e) {
        auto names = EnumTraits<E>::names();
        return Json(std::string(names[static_cast<std::size_t>(e)]));
    }
};

template <>
struct EnumTraits<AgentKind> {
    static std::span<const std::string_view> names();
};

// A label selector in its table form; the selector reader's messages are the
// messages at the selector's path.
template <>
struct Codec<LabelSelector> {
    static bool read(FieldReader& r, const Json& v, LabelSelector& out);
    static Json write(const LabelSelector& s);
};

// ---------------------------------------------------------------------------
// Records
//
// A field table is type-erased: each field knows where its value sits in the
// record and a few functions of its value type, made once per type. Reading
// and writing a record is plain code in reader.cpp, not a template made again
// for every record and every field.

enum class Presence { Required, Optional, Defaulted };

template <class R>
struct FieldDef;

namespace detail {

// A field read and written by hand (see custom_field).
struct CustomField {
    std::function<bool(FieldReader&, const Json&, void*)> read;
    std::function<void(void*)> set_absent;
    std::function<bool(const void*)> is_absent;
    std::function<Json(const void*)> write;
};

template <class T>
bool read_slot(FieldReader& r, const Json& v, void* value) {
    return Codec<T>::read(r, v, *static_cast<T*>(value));
}
template <class T>
Json write_slot(const void* value) {
    return Codec<T>::write(*static_cast<const T*>(value));
}
template <class T>
void delete_value(const void* value) {
    delete static_cast<const T*>(value);
}
template <class T>
void reset_optional(void* value, const void*) {
    static_cast<std::optional<T>*>(value)->reset();
}
template <class T>
bool optional_empty(const void* value, const void*) {
    return !static_cast<const std::optional<T>*>(value)->has_value();
}
template <class T>
void assign_default(void* value, const void* default_value) {
    *static_cast<T*>(value) = *static_cast<const T*>(default_value);
}
template <class T>
bool equals_default(const void* value, const void* default_value) {
    return *static_cast<const T*>(value) == *static_cast<const T*>(default_value);
}

// The slot functions of the value types most records share are compiled once,
// in reader.cpp; every other file only refers to them.
using StringList = std::vector<std::string>;
using StringMap = std::map<std::string, std::string>;

#define WM_SPEC_COMMON_SLOT_TYPES(X)                                                                  \
    X(std::string)                                                                                    \
    X(bool) X(std::uint16_t) X(std::uint32_t) X(std::uint64_t) X(std::int32_t) X(std::int64_t) X(double) \
    X(Json) X(StringList) X(StringMap) X(LabelSelector)

#define WM_SPEC_SLOTS(T, kind)                                                              \
    kind template bool read_slot<T>(FieldReader&, const Json&, void*);                    \
    kind template Json write_slot<T>(const void*);                                          \
    kind template bool read_slot<std::optional<T>>(FieldReader&, const Json&, void*);     \
    kind template Json write_slot<std::optional<T>>(const void*);                           \
    kind template void reset_optional<T>(void*, const void*);                               \
    kind template bool optional_empty<T>(const void*, const void*);                         \
    kind template void assign_default<T>(void*, const void*);                               \
    kind template bool equals_default<T>(const void*, const void*);                         \
    kind template void delete_value<T>(const void*);

#define WM_SPEC_EXTERN_SLOTS(T) WM_SPEC_SLOTS(T, extern)
WM_SPEC_COMMON_SLOT_TYPES(WM_SPEC_EXTERN_SLOTS)
#undef WM_SPEC_EXTERN_SLOTS

}  // namespace detail

// One field of a record: its key and further names, how its value is read and
// written, what it holds when absent, and when the writer leaves it out.
struct Field {
    using MemberBytes = std::array<unsigned char, 2 * sizeof(void*)>;

    std::string_view key;
    std::vector<std::string_view> aliases;  // further names read into the same field
    Presence presence = Presence::Required;

    // The field's value inside a record: `locate` turns the record and the
    // stored data member pointer into the address of the value.
    void* (*locate)(void* record, const MemberBytes& member) = nullptr;
    MemberBytes member{};
    bool (*read)(FieldReader&, const Json&, void* value) = nullptr;
    Json (*write)(const void* value) = nullptr;
    // When absent: `reset` gives the value its absent state; `is_default`
    // tells the writer to leave the value out. Either may be null.
    void (*reset)(void* value, const void* default_value) = nullptr;
    bool (*is_default)(const void* value, const void* default_value) = nullptr;
    std::shared_ptr<const void> default_value;

    bool always_written = false;                   // never left out
    std::function<bool(const void* record)> omit;  // left out when this says so
    std::shared_ptr<const detail::CustomField> custom;

    Field();
    Field(const Field&);
    Field(Field&&) noexcept;
    Field& operator=(const Field&);
    Field& operator=(Field&&) noexcept;
    ~Field();

    // Reads the field's value of `record` from `value`.
    bool read_into(FieldReader& r, const Json& value, void* record) const;
    // Gives the field of `record` its absent state.
    void set_absent(void* record) const;
    // The writer leaves the field of `record` out.
    bool is_absent(const void* record) const;
    Json write_from(const void* record) const;
};

// A field of record R; the builders below make them.
template <class R>
struct FieldDef : Field {
    // A further name of the field, listed right after the key in messages.
    FieldDef&& alias(std::string_view name) && {
        aliases.push_back(name);
        return std::move(*this);
    }
    // The writer writes the field even when it holds its default.
    FieldDef&& always_written() && {
        Field::always_written = true;
        omit = nullptr;
        return std::move(*this);
    }
    // The writer leaves the field out when `omit` says so.
    FieldDef&& omitted_when(std::function<bool(const R&)> when) && {
        Field::always_written = false;
        omit = [when = std::move(when)](const void* record) { return when(*static_cast<const R*>(record)); };
        return std::move(*this);
    }
};

// A record's fields, whatever the record's type.
struct RecordTable {
    std::string_view name;
    std::vector<Field> fields;
    // Show strings as "string (redacted)" when the value is not a record:
    // a slot for a secret reference may have been given the secret itself.
    bool redact_found_strings = false;

    // "struct {name}"
    std::string kind_text() const;
    // "struct {name} with {n} elements" ("1 element").
    std::string array_text() const;
    // Keys in declared order, each field's further names right after its key.
    std::vector<std::string_view> key_names() const;
    // The field that `key` names, or nothing.
    std::optional<std::size_t> find(std::string_view key) const;
};

template <class R>
struct RecordDef : RecordTable {
    RecordDef(std::string_view name, std::initializer_list<FieldDef<R>> fields, bool redact_found_strings = false) {
        this->name = name;
        this->fields.assign(fields.begin(), fields.end());
        this->redact_found_strings = redact_found_strings;
    }
};

namespace detail {

template <class R, class T>
void* member_of(void* record, const Field::MemberBytes& member) {
    T R::*pointer = nullptr;
    std::memcpy(&pointer, member.data(), sizeof pointer);
    return &(static_cast<R*>(record)->*pointer);
}

// A field of R kept in the data member `member` of type T, read and written as T.
template <class R, class T>
FieldDef<R> member_field(std::string_view key, Presence presence, T R::*member) {
    static_assert(sizeof member <= sizeof(Field::MemberBytes));
    FieldDef<R> f;
    f.key = key;
    f.presence = presence;
    f.locate = &member_of<R, T>;
    std::memcpy(f.member.data(), &member, sizeof member);
    f.read = &read_slot<T>;
    f.write = &write_slot<T>;
    return f;
}

}  // namespace detail

// Field builders. `member` is the record's data member of type T; the value is
// read with Codec<T>.
template <class R, class T>
FieldDef<R> required(std::string_view key, T R::*member) {
    return detail::member_field(key, Presence::Required, member);
}

// Absent or null: nothing. Written only when set.
template <class R, class T>
FieldDef<R> optional(std::string_view key, std::optional<T> R::*member) {
    FieldDef<R> f = detail::member_field(key, Presence::Optional, member);
    f.reset = &detail::reset_optional<T>;
    f.is_default = &detail::optional_empty<T>;
    return f;
}

// Absent: the default (null is read as T and so refused). Written only when
// it differs from the default, unless marked always_written().
template <class R, class T, class D = T>
FieldDef<R> defaulted(std::string_view key, T R::*member, D default_value = D{}) {
    FieldDef<R> f = detail::member_field(key, Presence::Defaulted, member);
    f.default_value = std::shared_ptr<const void>(static_cast<const void*>(new T(std::move(default_value))),
                                                  &detail::delete_value<T>);
    f.reset = &detail::assign_default<T>;
    if constexpr (std::equality_comparable<T>) f.is_default = &detail::equals_default<T>;
    return f;
}

// A field read and written by hand (a value form kept in a member of its own
// shape, or a field whose codec differs from its C++ type's).
template <class R>
FieldDef<R> custom_field(std::string_view key, Presence presence,
                         std::function<bool(FieldReader&, const Json&, R&)> read,
                         std::function<void(R&)> set_absent, std::function<bool(const R&)> is_absent,
                         std::function<Json(const R&)> write) {
    auto custom = std::make_shared<detail::CustomField>();
    custom->read = [read = std::move(read)](FieldReader& r, const Json& v, void* record) {
        return read(r, v, *static_cast<R*>(record));
    };
    custom->set_absent = [set_absent = std::move(set_absent)](void* record) { set_absent(*static_cast<R*>(record)); };
    custom->is_absent = [is_absent = std::move(is_absent)](const void* record) {
        return is_absent(*static_cast<const R*>(record));
    };
    custom->write = [write = std::move(write)](const void* record) { return write(*static_cast<const R*>(record)); };
    FieldDef<R> f;
    f.key = key;
    f.presence = presence;
    f.custom = std::move(custom);
    return f;
}

// Reads a record from a table (by key) or an array (by position) into the
// record at `out`, whose fields `table` describes.
bool read_fields(FieldReader& r, const Json& v, const RecordTable& table, void* out);
// The record's object: each field in declared order unless the field says it
// is left out (absent optional, default value).
Json write_fields(const RecordTable& table, const void* record);

template <class R>
bool read_record(FieldReader& r, const Json& v, const RecordDef<R>& def, R& out) {
    return read_fields(r, v, def, &out);
}

template <class R>
Json write_record(const R& rec, const RecordDef<R>& def) {
    return write_fields(def, &rec);
}

template <SpecRecord R>
struct Codec<R> {
    static bool read(FieldReader& r, const Json& v, R& out) { return read_fields(r, v, R::schema(), &out); }
    static Json write(const R& rec) { return write_fields(R::schema(), &rec); }
};
// ---------------------------------------------------------------------------
// Entry points

// Reads one value of type T at the reader's current path (for hand-written
// readers that walk a table themselves).
template <class T>
bool read(FieldReader& r, const Json& value, T& out) {
    return Codec<T>::read(r, value, out);
}

// Reads `value` as T with a fresh, empty path. The error's message is
// "{path}: {message}" (the message alone at the root) and its payload the
// ReadError with the path of the value concerned.
template <class T>
Expected<T> read_value(const Json& value) {
    FieldReader r;
    T out{};
    if (Codec<T>::read(r, value, out)) return out;
    return r.error().value_or(ReadError{".", "read failed"}).to_error();
}

// The spec value of a typed value.
template <class T>
Json to_json_value(const T& value) {
    return Codec<T>::write(value);
}

}  // namespace wm::spec
