#pragma once
// The working copy's base: the server revision its base tree holds and the
// change set it was pulled in, stored as .wendlemarch/base.json.
//
// Reading is strict: a key given twice, a missing required field, a value of
// the wrong type or anything but white space after the value fails with the
// JSON reader's message and position. Both the object form and the
// positional array form are read; the object form is written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wm/core/json_fwd.hpp"
#include "wm/core/result.hpp"

namespace wm::json {
class PullReader;
}

namespace wm::commands {

struct ChangeSetRef {
    std::string id;
    std::int64_t number = 0;
    std::optional<std::string> state;

    // {"id", "number"[, "state"]}.
    Json serialize() const;
    // Reads an object or [id, number, state?] from `reader`; throws json::ReadFailure.
    static ChangeSetRef deserialize(json::PullReader& reader);

    bool operator==(const ChangeSetRef&) const = default;
};

struct BaseInfo {
    std::int64_t revision = 0;
    std::optional<ChangeSetRef> change_set;

    // {"revision"[, "change_set"]} as a value (its members in key order).
    Json serialize() const;
    // The stored file text: pretty, two blanks per level, revision first,
    // then change_set when there is one, and a final "\n".
    std::string to_file_text() const;
    // One JSON value, then only white space; the error is the reader's text
    // with its line and column.
    static Result<BaseInfo> deserialize(std::string_view text);

    bool operator==(const BaseInfo&) const = default;
};

}  // namespace wm::commands
