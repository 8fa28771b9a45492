#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/runner/browser_bodies.hpp"

namespace wm::runner {
namespace {

TEST(BrowserBodies, TypedValuesAreObjectsInListOrder) {
    const std::vector<TypedValue> values = {{9, R"({ css: "#user" })", 2}, {4, R"({ name: "E" })", 15}};
    EXPECT_EQ(json::to_compact(serialize_typed_values(values)),
              R"([{"length":2,"line":9,"selector":"{ css: \"#user\" }"},{"length":15,"line":4,"selector":"{ name: \"E\" }"}])");
    EXPECT_EQ(json::to_compact(serialize_typed_values({})), "[]");
}

}  // namespace
}  // namespace wm::runner
