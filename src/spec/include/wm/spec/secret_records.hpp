#pragma once
// The records of a Secret document: who is granted the secret and under which
// conditions. None of them holds a secret value.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "wm/core/selector.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

// The lowest assurance an agent must have to receive a secret.
enum class Assurance { Low, High };
// Which characters a secret's value may hold.
enum class Charset { Any, Printable };

template <>
struct EnumTraits<Assurance> {
    static std::span<const std::string_view> names();
};
template <>
struct EnumTraits<Charset> {
    static std::span<const std::string_view> names();
};

struct SecretConstraints {
    Charset charset = Charset::Any;
    std::optional<std::uint32_t> max_length;

    static const RecordDef<SecretConstraints>& schema();
    bool operator==(const SecretConstraints&) const = default;
};

// An outside system the value is read from through one of the connections.
struct SecretSource {
    std::string connection;
    std::string path;
    std::optional<std::string> key;

    static const RecordDef<SecretSource>& schema();
    bool operator==(const SecretSource&) const = default;
};

struct Secret {
    Assurance min_assurance = Assurance::Low;
    LabelSelector grant;
    std::optional<SecretConstraints> constraints;
    std::optional<SecretSource> source;
    bool allow_in_unreviewed = false;

    static const RecordDef<Secret>& schema();
    bool operator==(const Secret&) const = default;
};

}  // namespace wm::spec
