#pragma once
// Recording fixtures are written as JSON text in the tests.

#include <gtest/gtest.h>

#include <string_view>

#include "wm/core/json.hpp"

namespace wm::runner {

inline Json parse_fixture(std::string_view text) {
    auto value = json::parse(text);
    EXPECT_TRUE(value.ok()) << text;
    return value.ok() ? *value : Json();
}

}  // namespace wm::runner
