#include "wm/commands/lookups.hpp"

#include <cstddef>
#include <optional>
#include <vector>

#include "wm/api/request.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/message_error.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {

namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ascii_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

bool all_hex(std::string_view text) {
    for (char c : text) {
        if (!is_hex_digit(c)) return false;
    }
    return true;
}

// 8-4-4-4-12 hex digits.
bool is_hyphenated_uuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen_place ? text[i] != '-' : !is_hex_digit(text[i])) return false;
    }
    return true;
}

// The rows of a collection reply; none when "items" is missing or no array.
const Json* rows_of(const Json& reply) { return json::array_member(reply, "items"); }

}  // namespace

bool is_uuid_text(std::string_view text) {
    constexpr std::string_view kUrn = "urn:uuid:";
    if (text.size() == 32) return all_hex(text);
    if (text.size() == 36) return is_hyphenated_uuid(text);
    if (text.size() == 38) return text.front() == '{' && text.back() == '}' && is_hyphenated_uuid(text.substr(1, 36));
    if (text.size() == kUrn.size() + 36) {
        return equal_ascii_folded(text.substr(0, kUrn.size()), kUrn) && is_hyphenated_uuid(text.substr(kUrn.size()));
    }
    return false;
}

bool user_row_matches(const Json& row, std::string_view wanted) {
    for (std::string_view key : {"subject", "email", "display_name"}) {
        const std::optional<std::string_view> value = json::string_member(row, key);
        if (value && equal_ascii_folded(*value, wanted)) return true;
    }
    return false;
}

std::string resolve_object_id(const Call& call, std::string_view collection, std::string_view field,
                              std::string_view reference) {
    if (is_uuid_text(reference)) return std::string(reference);
    const Json reply = call.get_json(collection);
    if (const Json* rows = rows_of(reply)) {
        for (const Json& row : *rows) {
            if (json::string_member(row, field) != reference) continue;
            const std::optional<std::string_view> id = json::string_member(row, "id");
            if (id && !id->empty()) return std::string(*id);
            break;  // the first row of that name decides
        }
    }
    throw message_error("no " + std::string(reference) + " in " + std::string(collection));
}

std::string resolve_team_id(const Call& call, std::string_view reference) {
    if (is_uuid_text(reference)) return std::string(reference);
    const Json reply = call.list_all("/api/v1/teams");
    if (const Json* rows = rows_of(reply)) {
        for (const Json& row : *rows) {
            if (json::string_member(row, "slug") != reference) continue;
            const std::optional<std::string_view> id = json::string_member(row, "id");
            if (id && !id->empty()) return std::string(*id);
            break;
        }
    }
    throw message_error("no team " + std::string(reference));
}

std::string resolve_member_id(const Call& call, std::string_view reference) {
    if (is_uuid_text(reference)) return std::string(reference);
    const Json reply = call.list_all(api::path_with_query("/api/v1/users", {{"q", std::string(reference)}}));
    const Json* found = nullptr;
    if (const Json* rows = rows_of(reply)) {
        for (const Json& row : *rows) {
            if (!user_row_matches(row, reference)) continue;
            if (found != nullptr) {
                throw message_error(std::string(reference) + " matches several members; give the id");
            }
            found = &row;
        }
    }
    const std::optional<std::string_view> id = found ? json::string_member(*found, "id") : std::nullopt;
    if (!id || id->empty()) throw message_error("no member " + std::string(reference));
    return std::string(*id);
}

}  // namespace wm::commands
