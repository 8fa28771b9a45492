// The preview source as a function, for the callers that send the overlay:
// {} wherever no working copy is found, and the error of a working copy that
// cannot be read instead of a request built without it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_dir.hpp"
#include "wm/commands/preview.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::testing::TempDir;

std::string source_text(const fs::path& cwd, bool base_only) {
    output::OutputContext ctx;
    ctx.cwd = cwd;
    auto source = build_preview_source(ctx, base_only);
    return source ? json::to_compact(*source) : "error: " + source.error().full_text();
}

TEST(PreviewSource, OutsideEditedAndUnreadableWorkingCopies) {
    TempDir dir;
    fs::create_directories(dir / "plain");
    dir.write("wc/.wendlemarch/base.json", R"({"revision": 9})");
    dir.write("wc/.wendlemarch/base/layers/a.toml", "# a\n");
    dir.write("wc/layers/a.toml", "# a\n");
    for (bool base_only : {false, true}) EXPECT_EQ(source_text(dir / "plain", base_only), "{}");
    EXPECT_EQ(source_text(dir / "wc/layers", false), R"({"base_revision":9,"changes":[]})");

    dir.write("wc/layers/b.toml", "# b\n");
    fs::remove(dir / "wc/layers/a.toml");
    EXPECT_EQ(source_text(dir / "wc", false),
              R"({"base_revision":9,"changes":[{"content":null,"path":"layers/a.toml"},)"
              R"({"content":"# b\n","path":"layers/b.toml"}]})");
    EXPECT_EQ(source_text(dir / "wc", true), R"({"base_revision":9,"changes":[]})");

    dir.write("wc/.wendlemarch/base.json", "{\"revision\": ");
    EXPECT_EQ(source_text(dir / "wc/layers", true).rfind("error: reading " + (dir / "wc/.wendlemarch/base.json").string(), 0),
              0u)
        << source_text(dir / "wc/layers", true);
}

}  // namespace
}  // namespace wm::commands
