#pragma once
// Steps that `changeset validate` and `changeset submit` share.

#include "wm/core/json_fwd.hpp"

namespace wm::commands {

// "validation failed to run: {}" when the operation ended "failed": its
// "error"."detail" text, else its "error" as compact JSON (null when none).
void throw_if_operation_failed(const Json& operation);

// Whether the change set passed: "validation"."ok" and "validated" are both true.
bool change_set_passed(const Json& change_set);

}  // namespace wm::commands
