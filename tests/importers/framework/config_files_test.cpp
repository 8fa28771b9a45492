#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../../api/temp_dir.hpp"
#include "wm/importers/framework/config_files.hpp"

namespace {

using namespace wm::importers;
using wm::api::testing::TempDir;

TEST(AgentConfigFiles, ReadsTextAndRefusesWhatIsNot) {
    TempDir dir;
    auto good = dir.write("a.conf", "[agent]\n");
    auto text = read_agent_config_file(good);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, "[agent]\n");

    struct Case {
        std::filesystem::path path;
        std::string cause;
    };
    auto latin1 = dir.write("latin1.conf", "name = \"caf\xe9\"\n");
    auto big = dir / "big.conf";
    {
        dir.write("big.conf", "");
        ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(kMaxAgentConfigBytes) + 1), 0);
    }
    ASSERT_EQ(::mkfifo((dir / "fifo.conf").c_str(), 0600), 0);  // must not block
    const Case cases[] = {
        {dir / "missing.conf", "No such file or directory (os error 2)"},
        {dir.path(), "Is a directory (os error 21)"},
        {latin1, "not valid UTF-8"},
        {big, "file is larger than 16 MiB"},
        {dir / "fifo.conf", "not a regular file"},
    };
    for (const Case& c : cases) {
        auto result = read_agent_config_file(c.path);
        ASSERT_FALSE(result.ok()) << c.path;
        EXPECT_EQ(result.error().full_text(), "reading " + c.path.string() + ": " + c.cause);
    }
}

}  // namespace
