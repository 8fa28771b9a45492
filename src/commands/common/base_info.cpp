#include "wm/commands/base_info.hpp"

#include "wm/core/json.hpp"

namespace wm::commands {

namespace {

using json::PullReader;
using json::Token;

void check_container(PullReader& reader, std::string_view expected) {
    Token next = reader.peek();
    if (next != Token::Object && next != Token::Array) reader.invalid_type(expected);
}

void mark_seen(PullReader& reader, bool& seen, std::string_view name) {
    if (seen) reader.fail("duplicate field `" + std::string(name) + "`");
    seen = true;
}

std::optional<std::string> read_optional_string(PullReader& reader) {
    if (reader.take_null()) return std::nullopt;
    return reader.read_string();
}

std::optional<ChangeSetRef> read_optional_change_set(PullReader& reader) {
    if (reader.take_null()) return std::nullopt;
    return ChangeSetRef::deserialize(reader);
}

BaseInfo read_base_info(PullReader& reader) {
    constexpr std::string_view kExpected = "struct BaseInfo";
    check_container(reader, kExpected);
    BaseInfo info;
    if (reader.peek() == Token::Array) {
        reader.begin_array(kExpected);
        if (!reader.next_element()) {
            reader.end_array();
            reader.fail("invalid length 0, expected struct BaseInfo with 2 elements");
        }
        info.revision = reader.read_i64();
        if (reader.next_element()) info.change_set = read_optional_change_set(reader);
        reader.end_array();
        return info;
    }
    reader.begin_object(kExpected);
    bool has_revision = false;
    bool has_change_set = false;
    while (auto key = reader.next_key()) {
        if (*key == "revision") {
            mark_seen(reader, has_revision, *key);
            info.revision = reader.read_i64();
        } else if (*key == "change_set") {
            mark_seen(reader, has_change_set, *key);
            info.change_set = read_optional_change_set(reader);
        }
        // Other members are skipped with their values.
    }
    reader.end_object();
    if (!has_revision) reader.fail("missing field `revision`");
    return info;
}

}  // namespace

Json ChangeSetRef::serialize() const {
    Json out = Json::object();
    out["id"] = id;
    out["number"] = number;
    if (state) out["state"] = *state;
    return out;
}

ChangeSetRef ChangeSetRef::deserialize(PullReader& reader) {
    constexpr std::string_view kExpected = "struct ChangeSetRef";
    check_container(reader, kExpected);
    ChangeSetRef ref;
    if (reader.peek() == Token::Array) {
        reader.begin_array(kExpected);
        std::size_t count = 0;
        auto too_short = [&] {
            reader.end_array();
            reader.fail("invalid length " + std::to_string(count) + ", expected struct ChangeSetRef with 3 elements");
        };
        if (!reader.next_element()) too_short();
        ref.id = reader.read_string();
        ++count;
        if (!reader.next_element()) too_short();
        ref.number = reader.read_i64();
        if (reader.next_element()) ref.state = read_optional_string(reader);
        reader.end_array();
        return ref;
    }
    reader.begin_object(kExpected);
    bool has_id = false;
    bool has_number = false;
    bool has_state = false;
    while (auto key = reader.next_key()) {
        if (*key == "id") {
            mark_seen(reader, has_id, *key);
            ref.id = reader.read_string();
        } else if (*key == "number") {
            mark_seen(reader, has_number, *key);
            ref.number = reader.read_i64();
        } else if (*key == "state") {
            mark_seen(reader, has_state, *key);
            ref.state = read_optional_string(reader);
        }
    }
    reader.end_object();
    if (!has_id) reader.fail("missing field `id`");
    if (!has_number) reader.fail("missing field `number`");
    return ref;
}

Json BaseInfo::serialize() const {
    Json out = Json::object();
    out["revision"] = revision;
    if (change_set) out["change_set"] = change_set->serialize();
    return out;
}

std::string BaseInfo::to_file_text() const {
    // Written by hand to keep the declared member order (revision before
    // change_set), which the value model's sorted objects would not.
    std::string out = "{\n  \"revision\": " + std::to_string(revision);
    if (change_set) {
        out += ",\n  \"change_set\": {\n    \"id\": ";
        json::append_string_literal(out, change_set->id);
        out += ",\n    \"number\": " + std::to_string(change_set->number);
        if (change_set->state) {
            out += ",\n    \"state\": ";
            json::append_string_literal(out, *change_set->state);
        }
        out += "\n  }";
    }
    out += "\n}\n";
    return out;
}

Result<BaseInfo> BaseInfo::deserialize(std::string_view text) {
    Expected<BaseInfo> info = json::read_strict(text, read_base_info);
    if (!info) return fail(info.error().message());
    return std::move(info).value();
}

}  // namespace wm::commands
