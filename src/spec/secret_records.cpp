#include "wm/spec/secret_records.hpp"

#include <array>

#include "wm/spec/reader.hpp"

namespace wm::spec {

namespace {
constexpr std::array<std::string_view, 2> kAssuranceNames = {"low", "high"};
constexpr std::array<std::string_view, 2> kCharsetNames = {"any", "printable"};
}  // namespace

std::span<const std::string_view> EnumTraits<Assurance>::names() { return kAssuranceNames; }
std::span<const std::string_view> EnumTraits<Charset>::names() { return kCharsetNames; }

const RecordDef<SecretConstraints>& SecretConstraints::schema() {
    static const RecordDef<SecretConstraints> def{
        "SecretConstraints",
        {
            defaulted("charset", &SecretConstraints::charset, Charset::Any).always_written(),
            optional("maxLength", &SecretConstraints::max_length),
        },
    };
    return def;
}

const RecordDef<SecretSource>& SecretSource::schema() {
    static const RecordDef<SecretSource> def{
        "SecretSource",
        {
            required("connection", &SecretSource::connection),
            required("path", &SecretSource::path),
            optional("key", &SecretSource::key),
        },
    };
    return def;
}

const RecordDef<Secret>& Secret::schema() {
    static const RecordDef<Secret> def{
        "Secret",
        {
            defaulted("minAssurance", &Secret::min_assurance, Assurance::Low).always_written(),
            required("grant", &Secret::grant),
            optional("constraints", &Secret::constraints),
            optional("source", &Secret::source),
            defaulted("allowInUnreviewed", &Secret::allow_in_unreviewed, false),
        },
    };
    return def;
}

}  // namespace wm::spec
