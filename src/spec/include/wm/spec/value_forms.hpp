#pragma once
// Value forms that spec fields may write in more than one shape:
//   FileValue   { text = "…" } or { base64 = "…" }
//   SecretValue { secretRef = "<Secret>" } or { required = true }
//   ParamRef    "literal" or { param = "<name>", format = "…{}…" }
//   Evidence    "off", "failure", "trace" or "always"
//   SecretRef   { secretRef = "<Secret>" }, a reference in credential fields
// Each has a Codec, so records use them as field types; their messages are
// reported at the field's path.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "wm/core/json_fwd.hpp"
#include "wm/core/result.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

// Parameter values of a run: parameter name to value, ordered by name.
using ParamValues = std::map<std::string, Json>;

struct FileValue {
    enum class Form { Text, Base64 };
    Form form = Form::Text;
    std::string data;  // the text, or the base64 text as written (not decoded)

    static FileValue text(std::string s) { return {Form::Text, std::move(s)}; }
    static FileValue base64(std::string s) { return {Form::Base64, std::move(s)}; }

    // The content bytes. Base64 drops space, tab, line feed, form feed and
    // carriage return, then decodes strictly; failure:
    // "base64 does not decode: {reason} at {position}".
    Result<std::string> decode() const;
    Json to_json_value() const;
    bool operator==(const FileValue&) const = default;
};

struct SecretValue {
    // The Secret's name; nothing for the { required = true } form.
    std::optional<std::string> secret_ref;

    static SecretValue reference(std::string name) { return {std::move(name)}; }
    static SecretValue required() { return {std::nullopt}; }
    bool is_required() const { return !secret_ref.has_value(); }

    Json to_json_value() const;
    bool operator==(const SecretValue&) const = default;
};

struct ParamRef {
    // A literal text, or a parameter name with an optional format whose first
    // "{}" takes the parameter's value.
    struct Param {
        std::string name;
        std::optional<std::string> format;
        bool operator==(const Param&) const = default;
    };
    std::variant<std::string, Param> value;

    static ParamRef literal(std::string text) { return {std::move(text)}; }
    static ParamRef param(std::string name, std::optional<std::string> format = std::nullopt) {
        return {Param{std::move(name), std::move(format)}};
    }
    bool is_literal() const { return value.index() == 0; }
    // The parameter's name, or nothing for a literal.
    const std::string* param_name() const;

    // The literal; or the parameter's string value put into the format. A
    // parameter without an entry or whose value is not a string gives nothing.
    std::optional<std::string> resolve(const ParamValues& values) const;
    Json to_json_value() const;
    bool operator==(const ParamRef&) const = default;
};

enum class Evidence { Off, Failure, Trace, Always };

std::string_view evidence_name(Evidence e);
// Exact names only; else "evidence {} is not \"off\", \"failure\", \"trace\" or \"always\"".
Result<Evidence> evidence_from_str(std::string_view text);

// A reference to a Secret object held by a credential field. A string given in
// its place is never echoed in messages: it may be the secret itself.
struct SecretRef {
    std::string secret_ref;

    static const RecordDef<SecretRef>& schema();
    bool operator==(const SecretRef&) const = default;
};

// The name in a value that is exactly { secretRef = "<name>" }, else nothing.
std::optional<std::string> secret_ref_of_value(const Json& value);

template <>
struct Codec<FileValue> {
    static bool read(FieldReader& r, const Json& v, FileValue& out);
    static Json write(const FileValue& f);
};

template <>
struct Codec<SecretValue> {
    static bool read(FieldReader& r, const Json& v, SecretValue& out);
    static Json write(const SecretValue& s);
};

template <>
struct Codec<ParamRef> {
    static bool read(FieldReader& r, const Json& v, ParamRef& out);
    static Json write(const ParamRef& p);
};

template <>
struct Codec<Evidence> {
    static bool read(FieldReader& r, const Json& v, Evidence& out);
    static Json write(Evidence e);
};

}  // namespace wm::spec
