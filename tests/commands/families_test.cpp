// The family tables themselves: every later family adds rows, and a row in the
// wrong place would only show when someone types it.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "wm/commands/families.hpp"

namespace wm::commands {
namespace {

std::string parent_of(std::string_view path) { return std::string(path.substr(0, path.rfind(' '))); }

TEST(Families, EveryRowSitsBelowAnEarlierRowOfItsFamily) {
    std::set<std::string> seen;
    for (Family family : families()) {
        ASSERT_FALSE(family.empty());
        const std::string top(family.front().path);
        EXPECT_EQ(top.find(' '), std::string::npos) << top;
        std::set<std::string> earlier;
        for (std::size_t i = 0; i < family.size(); ++i) {
            const CommandRow& row = family[i];
            const std::string path(row.path);
            EXPECT_TRUE(seen.insert(path).second) << "two rows for " << path;
            if (i > 0) {
                EXPECT_TRUE(earlier.count(parent_of(path))) << path << " comes before its parent";
                EXPECT_EQ(path.rfind(top + " ", 0), 0u) << path << " is not below " << top;
            }
            const bool has_children = i + 1 < family.size() && parent_of(family[i + 1].path) == path;
            if (row.is_group()) {
                EXPECT_TRUE(has_children) << path << " groups nothing";
                EXPECT_EQ(row.handler, nullptr) << path;
            } else if (top != "login" && top != "context") {
                // Only the commands the top-level task runs itself go without a handler.
                EXPECT_NE(row.handler, nullptr) << path;
            }
            earlier.insert(path);
        }
    }
    EXPECT_EQ(find_row("agent diagnostics list")->effect, CommandEffect::RemoteRead);
    EXPECT_EQ(find_row("team member"), &families()[top_level_index("team").value()][6]);
    EXPECT_EQ(find_row("team nope"), nullptr);
    EXPECT_EQ(find_row("nope"), nullptr);
}

}  // namespace
}  // namespace wm::commands
