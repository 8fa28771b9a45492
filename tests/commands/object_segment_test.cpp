#include <gtest/gtest.h>

#include "wm/commands/message_error.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/error.hpp"

namespace wm::commands {
namespace {

TEST(ObjectSegment, EncodesOneSegment) {
    EXPECT_EQ(object_segment("a b/c?d#e", "connection"), "a%20b%2Fc%3Fd%23e");
    EXPECT_EQ(object_segment("../tenant", "team", SegmentSource::Server), "..%2Ftenant");
    EXPECT_EQ(object_segment("...", "team"), "%2E%2E%2E");
    EXPECT_EQ(object_segment("0d3c5f0e-8f4b-4a47-9c36-1f2d3e4a5b6c", "user"), "0d3c5f0e-8f4b-4a47-9c36-1f2d3e4a5b6c");
}

TEST(ObjectSegment, RefusesTextsThatNameAnotherResource) {
    for (const char* value : {"", ".", ".."}) {
        try {
            object_segment(value, "connection");
            ADD_FAILURE() << value;
        } catch (const Error& e) {
            EXPECT_EQ(exit_code_of_error(e), 2);
            EXPECT_EQ(e.full_text(), "\"" + std::string(value) + "\" is not a valid connection");
        }
        try {
            object_segment(value, "connector id", SegmentSource::Server);
            ADD_FAILURE() << value;
        } catch (const Error& e) {
            EXPECT_EQ(exit_code_of_error(e), 1);
            EXPECT_EQ(e.full_text(), "the server's connector id \"" + std::string(value) + "\" cannot name a resource");
        }
    }
}

TEST(MessageError, IsAPlainErrorWithTheMessageAlone) {
    Error e = message_error("give --user or --team");
    EXPECT_EQ(e.full_text(), "give --user or --team");
    EXPECT_EQ(e.cause(), nullptr);
    EXPECT_EQ(exit_code_of_error(e), 1);
}

}  // namespace
}  // namespace wm::commands
