#pragma once
// Reading what the engine threw while compiling. Internal to the runner
// component (and its tests): it needs the engine's own header.

#include <quickjs.h>

#include "wm/runner/script_syntax.hpp"

namespace wm::runner {

// The syntax error for a thrown value: an error object gives "{name}: {message}"
// (the bare message for a plain Error) and a line from its stack or its
// lineNumber, a string gives itself, anything else "uncaught {type}".
ScriptSyntaxError syntax_error_from_exception(JSContext* ctx, JSValueConst exception);

// The engine's name for the type of a value ("int", "float", "object", ...).
const char* engine_type_name(JSContext* ctx, JSValueConst value);

// Steps of one compile in this process: runtime, memory limit, context,
// compile only, release. Nothing when the script compiles.
std::optional<ScriptSyntaxError> compile_in_this_process(std::string_view script);

}  // namespace wm::runner
