#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "wm/core/unique_file.hpp"

namespace wm {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(NewFile, NamesThatExistArePassedOverAndLinksAreNeverFollowed) {
    std::string pattern = (fs::temp_directory_path() / "wm-core-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;

    NewFile first = create_new_file(dir, "tmp", 0600);
    ASSERT_EQ(first.error, 0);
    const std::string name = first.path.filename().string();
    const std::string stem = "tmp" + std::to_string(::getpid()) + "-";
    ASSERT_TRUE(name.starts_with(stem)) << name;
    const std::uint64_t n = std::stoull(name.substr(stem.size()));

    // The next two names are taken: a file of an earlier run and a link
    // pointing at a file outside.
    const fs::path outside = dir / "outside";
    std::ofstream(outside) << "keep";
    std::ofstream(dir / (stem + std::to_string(n + 1))) << "earlier";
    fs::create_symlink(outside, dir / (stem + std::to_string(n + 2)));

    NewFile next = create_new_file(dir, "tmp", 0600);
    ASSERT_EQ(next.error, 0);
    EXPECT_EQ(next.path.filename().string(), stem + std::to_string(n + 3));
    EXPECT_EQ(write_all(next.fd.get(), "new"), 0);
    EXPECT_EQ(next.fd.close(), 0);
    EXPECT_EQ(read(next.path), "new");
    EXPECT_EQ(read(dir / (stem + std::to_string(n + 1))), "earlier");
    EXPECT_EQ(read(outside), "keep");

    NewFile missing = create_new_file(dir / "no-such-folder", "tmp", 0600);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_EQ(missing.fd.get(), -1);

    fs::remove_all(dir);
}

}  // namespace
}  // namespace wm
