#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../api/temp_dir.hpp"
#include "wm/importers/logstash/config_files.hpp"

namespace {

using namespace wm::importers::logstash;
using wm::api::testing::TempDir;
namespace fs = std::filesystem;

std::vector<std::string> names(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(LogstashConfigFiles, KeepsRegularFilesReachedThroughLinks) {
    TempDir dir;
    dir.write("a.conf", "input {}");
    dir.write("pipeline", "input {}");  // no extension needed
    dir.write("b.conf~", "input {}");
    dir.write("sub/c.conf", "input {}");
    fs::create_symlink(dir / "a.conf", dir / "linked.conf");
    fs::create_symlink(dir / "sub", dir / "linked-dir");
    fs::create_symlink(dir / "missing.conf", dir / "dangling.conf");
    ASSERT_EQ(::mkfifo((dir / "fifo.conf").c_str(), 0600), 0);
    dir.write(std::string("bad-\xff~"), "x");  // the name is read with a replacement character

    auto files = list_config_files(dir.path());
    ASSERT_TRUE(files.ok());
    EXPECT_EQ(names(*files), (std::vector<std::string>{"a.conf", "linked.conf", "pipeline"}));
    for (const auto& p : *files) EXPECT_EQ(p.parent_path(), dir.path());

    EXPECT_TRUE(is_logstash_config_file(dir / "a.conf"));
    EXPECT_FALSE(is_logstash_config_file(dir / "sub"));
    EXPECT_FALSE(is_logstash_config_file(dir / "nothing-here"));
}

TEST(LogstashConfigFiles, ADirectoryThatCannotBeOpenedNamesItsPath) {
    TempDir dir;
    auto files = list_config_files(dir / "absent");
    ASSERT_FALSE(files.ok());
    EXPECT_EQ(files.error().full_text(),
              "reading " + (dir / "absent").string() + ": No such file or directory (os error 2)");

    auto empty = list_config_files(dir.path());
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->empty());
}

}  // namespace
