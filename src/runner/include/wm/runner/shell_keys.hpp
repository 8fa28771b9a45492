#pragma once
// Key combinations that the Windows shell takes before the application under
// test sees them (the Windows key, Ctrl+Esc, Alt+Tab, Ctrl+Alt+Del, ...).
// Nothing here validates or translates key names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wm::runner {

// "{combination} goes to the Windows shell, not the app" (the combination
// quoted exactly as given) when the shell takes it; nothing otherwise.
std::optional<std::string> shell_key_combination(std::string_view combination);

// The parts of a combination split at "+", each trimmed of white space and
// with A to Z lower-cased; empty parts are kept. A lone "+" is one part.
std::vector<std::string> split_key_combination(std::string_view combination);

// Whether one of the modifiers names `name`; "control" is also named by
// "ctrl" and "controlormeta".
bool has_modifier(const std::vector<std::string>& modifiers, std::string_view name);

}  // namespace wm::runner
