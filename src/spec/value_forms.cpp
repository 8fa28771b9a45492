#include "wm/spec/value_forms.hpp"

#include <array>

#include "wm/core/quoted.hpp"
#include "wm/spec/base64.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

namespace {

constexpr std::string_view kFileMessage = "a file is { text = \"\u2026\" } or { base64 = \"\u2026\" }";
constexpr std::string_view kSecretMessage = "a secret is { secretRef = \"<Secret>\" } or { required = true }";
constexpr std::string_view kParamRefMessage =
    "expected a string or { param = \"<name>\", format = \"\u2026{}\u2026\" }";
constexpr std::string_view kEvidenceKindMessage = "evidence is \"off\", \"failure\", \"trace\" or \"always\"";

constexpr std::array<std::string_view, 4> kEvidenceNames = {"off", "failure", "trace", "always"};

}  // namespace

// --- FileValue ---------------------------------------------------------------

Result<std::string> FileValue::decode() const {
    if (form == Form::Text) return data;
    std::string compact;
    compact.reserve(data.size());
    for (char c : data) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') continue;
        compact += c;
    }
    auto bytes = decode_base64_strict(compact);
    if (!bytes) return fail("base64 does not decode: " + bytes.error());
    return std::move(bytes).value();
}

Json FileValue::to_json_value() const {
    Json out = Json::object();
    out[form == Form::Text ? "text" : "base64"] = data;
    return out;
}

bool Codec<FileValue>::read(FieldReader& r, const Json& v, FileValue& out) {
    if (v.is_object() && v.size() == 1) {
        auto it = v.begin();
        if (it.value().is_string()) {
            if (it.key() == "text") {
                out = FileValue::text(it.value().get<std::string>());
                return true;
            }
            if (it.key() == "base64") {
                out = FileValue::base64(it.value().get<std::string>());
                return true;
            }
        }
    }
    return r.fail(std::string(kFileMessage));
}

Json Codec<FileValue>::write(const FileValue& f) { return f.to_json_value(); }

// --- SecretValue -------------------------------------------------------------

Json SecretValue::to_json_value() const {
    Json out = Json::object();
    if (secret_ref) {
        out["secretRef"] = *secret_ref;
    } else {
        out["required"] = true;
    }
    return out;
}

bool Codec<SecretValue>::read(FieldReader& r, const Json& v, SecretValue& out) {
    if (v.is_object() && v.size() == 1) {
        auto it = v.begin();
        if (it.key() == "secretRef" && it.value().is_string()) {
            out = SecretValue::reference(it.value().get<std::string>());
            return true;
        }
        if (it.key() == "required" && it.value().is_boolean() && it.value().get<bool>()) {
            out = SecretValue::required();
            return true;
        }
    }
    return r.fail(std::string(kSecretMessage));
}

Json Codec<SecretValue>::write(const SecretValue& s) { return s.to_json_value(); }

// --- ParamRef ----------------------------------------------------------------

const std::string* ParamRef::param_name() const {
    if (const auto* p = std::get_if<Param>(&value)) return &p->name;
    return nullptr;
}

std::optional<std::string> ParamRef::resolve(const ParamValues& values) const {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    const auto& p = std::get<Param>(value);
    auto it = values.find(p.name);
    if (it == values.end() || !it->second.is_string()) return std::nullopt;
    const std::string& given = it->second.get_ref<const std::string&>();
    if (!p.format) return given;
    std::string out = *p.format;
    auto at = out.find("{}");
    if (at != std::string::npos) out.replace(at, 2, given);
    return out;
}

Json ParamRef::to_json_value() const {
    if (const auto* text = std::get_if<std::string>(&value)) return Json(*text);
    const auto& p = std::get<Param>(value);
    Json out = Json::object();
    out["param"] = p.name;
    if (p.format) out["format"] = *p.format;
    return out;
}

bool Codec<ParamRef>::read(FieldReader& r, const Json& v, ParamRef& out) {
    if (v.is_string()) {
        out = ParamRef::literal(v.get<std::string>());
        return true;
    }
    if (v.is_object()) {
        const Json* param = nullptr;
        const Json* format = nullptr;
        bool other = false;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key() == "param") {
                param = &it.value();
            } else if (it.key() == "format") {
                format = &it.value();
            } else {
                other = true;
            }
        }
        if (!other && param && param->is_string() && (!format || format->is_string())) {
            out = ParamRef::param(param->get<std::string>(),
                                  format ? std::optional<std::string>(format->get<std::string>()) : std::nullopt);
            return true;
        }
    }
    return r.fail(std::string(kParamRefMessage));
}

Json Codec<ParamRef>::write(const ParamRef& p) { return p.to_json_value(); }

// --- Evidence ----------------------------------------------------------------

std::string_view evidence_name(Evidence e) { return kEvidenceNames[static_cast<std::size_t>(e)]; }

Result<Evidence> evidence_from_str(std::string_view text) {
    for (std::size_t i = 0; i < kEvidenceNames.size(); ++i)
        if (kEvidenceNames[i] == text) return static_cast<Evidence>(i);
    return fail("evidence " + quoted(text) + " is not \"off\", \"failure\", \"trace\" or \"always\"");
}

bool Codec<Evidence>::read(FieldReader& r, const Json& v, Evidence& out) {
    if (!v.is_string()) return r.fail(std::string(kEvidenceKindMessage));
    auto e = evidence_from_str(v.get_ref<const std::string&>());
    if (!e) return r.fail(e.error());
    out = *e;
    return true;
}

Json Codec<Evidence>::write(Evidence e) { return Json(std::string(evidence_name(e))); }

// --- SecretRef ---------------------------------------------------------------

const RecordDef<SecretRef>& SecretRef::schema() {
    static const RecordDef<SecretRef> def{
        "SecretRef",
        {required("secretRef", &SecretRef::secret_ref)},
        /*redact_found_strings=*/true,
    };
    return def;
}

std::optional<std::string> secret_ref_of_value(const Json& value) {
    if (!value.is_object() || value.size() != 1) return std::nullopt;
    auto it = value.begin();
    if (it.key() != "secretRef" || !it.value().is_string()) return std::nullopt;
    return it.value().get<std::string>();
}

}  // namespace wm::spec
