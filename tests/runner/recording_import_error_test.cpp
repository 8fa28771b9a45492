#include <gtest/gtest.h>

#include "wm/runner/recording_import_error.hpp"

namespace wm::runner {
namespace {

TEST(RecordingImportError, DisplayTextNamesTheVariant) {
    EXPECT_EQ(RecordingImportError::recording("no steps").display_text(), "invalid recording: no steps");
    EXPECT_EQ(RecordingImportError::test("bad name").display_text(), "invalid test: bad name");
    EXPECT_STREQ(RecordingImportError::test("x").variant_name(), "Test");
}

}  // namespace
}  // namespace wm::runner
