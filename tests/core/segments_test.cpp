#include "wm/core/segments.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace wm {
namespace {

TEST(Segments, EmptyPiecesKept) {
    using Pieces = std::vector<std::string_view>;
    const std::pair<std::string_view, Pieces> cases[] = {
        {"", {""}},
        {"sources", {"sources"}},
        {"sources..x", {"sources", "", "x"}},
        {".a.", {"", "a", ""}},
        {"..", {"", "", ""}},
        {"inputs.cpu.per_core-1", {"inputs", "cpu", "per_core-1"}},
    };
    for (const auto& [text, pieces] : cases) EXPECT_EQ(split_into_segments(text, '.'), pieces) << text;
    EXPECT_EQ(split_into_segments("a/b.c", '/'), (Pieces{"a", "b.c"}));
}

}  // namespace
}  // namespace wm
