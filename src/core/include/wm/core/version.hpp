#pragma once

namespace wm {

// The program's version as shown by `--version` and the command registry.
inline constexpr const char* kVersion = "1.1.0";
inline constexpr const char* kVersionText = "1.1.0 (7c1e05d9b3fa)";
inline constexpr const char* kUserAgent = "wendlectl/1.1.0";

}  // namespace wm
