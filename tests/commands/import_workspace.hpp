#pragma once
// A fresh directory holding a working copy at wc/, for `import` command lines
// run from it; an import never sends a request.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_harness.hpp"
#include "temp_dir.hpp"

namespace wm::commands::testing {

struct ImportWorkspace : ::testing::Test {
    api::testing::TempDir dir;
    const std::filesystem::path wc = dir / "wc";

    ImportWorkspace() { dir.write("wc/.wendlemarch/base.json", "{\"revision\": 3}\n"); }

    Outcome run(const std::vector<std::string>& args) {
        CommandHarness h;
        h.cwd = wc;
        Outcome r = h.run(args);
        EXPECT_TRUE(h.requests().empty());
        return r;
    }
};

}  // namespace wm::commands::testing
