#include <gtest/gtest.h>

#include "wm/output/error_forms.hpp"
#include "wm/runner/recording_error_form.hpp"

namespace wm::output {
namespace {

TEST(RecordingErrorForm, OneValueFormPerVariant) {
    EXPECT_EQ(debug_text(runner::RecordingImportError::recording("no \"steps\"")), "Recording(\"no \\\"steps\\\"\")");
    EXPECT_EQ(debug_text(runner::RecordingImportError::test("bad")), "Test(\"bad\")");
}

}  // namespace
}  // namespace wm::output
