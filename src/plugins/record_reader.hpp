#pragma once
// Strict reading of the typed reply records of the plug-in protocols on top of
// the core pull reader. A record comes either as an object (known keys in any
// order, unknown keys skipped, a repeated known key refused, missing keys
// defaulted or refused) or as an array of its values in field order.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json.hpp"

namespace wm::plugins::detail {

using json::PullReader;
using json::Token;

enum class Presence {
    Required,   // missing: "missing field", or a short array
    Defaulted,  // missing key or missing array tail: the default
    Optional,   // missing key: absent; in array form the position is required
};

struct FieldSpec {
    std::string_view key;
    Presence presence;
};

// Reads one record at the reader's position; `read_field(index)` reads the
// value of field `index` and stores it. Fields never seen keep whatever the
// caller initialised them with (their default or "absent").
template <class ReadField>
void read_record(PullReader& reader, std::string_view name, std::span<const FieldSpec> fields, ReadField&& read_field) {
    const Token token = reader.peek();
    if (token == Token::Object) {
        reader.begin_object();
        std::vector<bool> seen(fields.size(), false);
        while (auto key = reader.next_key()) {
            std::size_t index = 0;
            while (index < fields.size() && fields[index].key != *key) ++index;
            if (index == fields.size()) continue;  // unknown: skipped by the next call
            if (seen[index]) reader.fail("duplicate field `" + *key + "`");
            seen[index] = true;
            read_field(index);
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!seen[i] && fields[i].presence == Presence::Required) {
                reader.fail("missing field `" + std::string(fields[i].key) + "`");
            }
        }
        reader.end_object();
        return;
    }
    if (token == Token::Array) {
        reader.begin_array();
        std::size_t present = 0;
        bool ended = false;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!ended && reader.next_element()) {
                read_field(i);
                ++present;
                continue;
            }
            ended = true;
            if (fields[i].presence != Presence::Defaulted) {
                const std::size_t n = fields.size();
                reader.fail("invalid length " + std::to_string(present) + ", expected struct " + std::string(name) +
                            " with " + std::to_string(n) + (n == 1 ? " element" : " elements"));
            }
        }
        reader.end_array();  // more elements than fields: "trailing characters"
        return;
    }
    reader.invalid_type("struct " + std::string(name));
}

inline std::optional<std::string> read_optional_string(PullReader& reader) {
    if (reader.take_null()) return std::nullopt;
    return reader.read_string();
}

inline std::uint32_t read_u32(PullReader& reader) {
    return static_cast<std::uint32_t>(reader.read_u64("u32", std::numeric_limits<std::uint32_t>::max()));
}

template <class ReadItem>
void read_sequence(PullReader& reader, ReadItem&& read_item) {
    reader.begin_array();
    while (reader.next_element()) read_item();
    reader.end_array();
}

inline std::vector<std::string> read_string_list(PullReader& reader) {
    std::vector<std::string> out;
    read_sequence(reader, [&] { out.push_back(reader.read_string()); });
    return out;
}

// Map members in text order; a repeated key keeps its last value.
template <class ReadValue>
void read_map(PullReader& reader, ReadValue&& read_value) {
    reader.begin_object();
    while (auto key = reader.next_key()) read_value(std::move(*key));
    reader.end_object();
}

}  // namespace wm::plugins::detail
