#pragma once
// Checks of resolved objects shared by the MIB tests.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wm/importers/mib/model.hpp"

namespace wm::importers::mib::test {

struct ExpectedObject {
    std::string_view name;
    std::string_view oid;
    MibObjectKind kind;
    std::vector<std::string> index;
};

inline void expect_objects(const MibSet& set, std::span<const ExpectedObject> expected) {
    for (const ExpectedObject& e : expected) {
        const MibObject* object = find_mib_object(set, e.name);
        ASSERT_NE(object, nullptr) << e.name;
        EXPECT_EQ(object->oid, e.oid) << e.name;
        EXPECT_EQ(object->kind, e.kind) << e.name;
        EXPECT_EQ(object->index, e.index) << e.name;
    }
}

inline std::string oid_of(const MibSet& set, std::string_view name) {
    const MibObject* object = find_mib_object(set, name);
    return object == nullptr ? "(none)" : object->oid;
}

}  // namespace wm::importers::mib::test
