#pragma once
// The diagnostic form of a PluginError (variant name and fields, for
// debugging) and its underlying cause.
//
// Forms: "Compile(\"text\")", "NotLoaded(ModuleId(...))", "Timeout(5s)",
// "OutOfFuel", "Exit { code: 3, stderr: \"...\" }",
// "Trap { message: \"...\", stderr: \"...\" }",
// "Cache { path: \"...\", source: \"...\" }"; texts in quoted form.

#include <optional>
#include <string>

#include "wm/plugins/plugin_error.hpp"

namespace wm::plugins {

std::string plugin_error_debug_text(const PluginError& error);

// The text of the I/O error that a Cache error carries; none for every other
// variant.
std::optional<std::string> plugin_error_source_text(const PluginError& error);

}  // namespace wm::plugins
