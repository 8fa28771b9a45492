#pragma once
// The kind of test a script is written for: some test-API methods, selector
// forms and selector fields belong to one kind only.

#include <cstdint>

namespace wm::runner {

enum class TestKind : std::uint8_t {
    BrowserTest = 0,
    DesktopTest = 1,
    UnspecifiedTest = 2,  // neither the browser-only nor the desktop-only rules apply
};

}  // namespace wm::runner
