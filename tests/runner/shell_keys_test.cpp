#include <gtest/gtest.h>

#include "wm/runner/shell_keys.hpp"

namespace wm::runner {
namespace {

TEST(ShellKeys, CombinationsTheShellTakes) {
    const char* fires[] = {
        "Ctrl+Alt+Del", "control + alt + delete", "ControlOrMeta+Alt+Del", "ctrl+shift+alt+delete",
        "Win+R", "r+win", "Meta", "SUPER+L", "os+e", "ctrl+meta+x",
        "alt+tab", "ctrl+esc", "ctrl+shift+escape", "alt+esc", " Alt + Tab ",
    };
    for (const char* text : fires) {
        EXPECT_TRUE(shell_key_combination(text).has_value()) << text;
    }
    const char* passes[] = {
        "ctrl+del", "alt+del", "tab", "ctrl+tab", "shift+tab", "esc", "shift+esc", "esc+ctrl",
        "+", " + ", "", "ctrl+", "left win+r", "alt+f4", "Enter", "ctrl+alt+backspace", "windows+r",
    };
    for (const char* text : passes) {
        EXPECT_FALSE(shell_key_combination(text).has_value()) << text;
    }
}

TEST(ShellKeys, MessageQuotesTheTextAsGiven) {
    EXPECT_EQ(shell_key_combination("Ctrl+Alt+Del"), "\"Ctrl+Alt+Del\" goes to the Windows shell, not the app");
    EXPECT_EQ(shell_key_combination(" WIN+\"x\""), "\" WIN+\\\"x\\\"\" goes to the Windows shell, not the app");
}

TEST(ShellKeys, SplitKeepsEmptyPartsAndTrimsUnicodeSpace) {
    using Parts = std::vector<std::string>;
    EXPECT_EQ(split_key_combination(" + "), Parts{"+"});
    EXPECT_EQ(split_key_combination(""), Parts{""});
    EXPECT_EQ(split_key_combination("ctrl+"), (Parts{"ctrl", ""}));
    EXPECT_EQ(split_key_combination("\u3000Ctrl\u00a0+ ÄLT"), (Parts{"ctrl", "Ält"}));
    EXPECT_EQ(split_key_combination("a++b"), (Parts{"a", "", "b"}));
}

TEST(ShellKeys, ControlAliasesCountOnlyForControl) {
    EXPECT_TRUE(has_modifier({"controlormeta"}, "control"));
    EXPECT_TRUE(has_modifier({"ctrl"}, "control"));
    EXPECT_FALSE(has_modifier({"ctrl"}, "alt"));
    EXPECT_FALSE(has_modifier({"altgr"}, "alt"));
}

}  // namespace
}  // namespace wm::runner
