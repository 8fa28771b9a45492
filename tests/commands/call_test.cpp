#include <gtest/gtest.h>

#include <string>

#include "command_harness.hpp"

namespace wm::commands {
namespace {

using testing::CommandHarness;
using testing::Outcome;

// A 200 answer that is a sign-in page, a proxy's page or a cut body is no
// record: the command fails instead of printing an empty one with exit 0.
TEST(CallAnswers, SuccessfulAnswersThatAreNotJsonEndTheCommand) {
    struct Case {
        std::vector<std::string> args;
        std::string body;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"environment", "show", "prod"}, "<html>sign in</html>",
         "error: the server's answer to GET /api/v1/environments/prod is not JSON\n"},
        {{"environment", "show", "prod"}, R"({"name": "prod", "selector")",
         "error: the server's answer to GET /api/v1/environments/prod is not JSON\n"},
        {{"host", "label", "web-1", "env=prod"}, "\x1b]0;title\x07ok",
         "error: the server's answer to PATCH /api/v1/hosts/web-1 is not JSON\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, c.body);
        Outcome r = h.run(c.args);
        EXPECT_EQ(r.code, 1) << c.body;
        EXPECT_EQ(r.out, "") << c.body;
        EXPECT_EQ(r.err, c.message);
    }
}

TEST(CallAnswers, EmptyAnswersStayNull) {
    CommandHarness h;
    h.api->reply(204, "");
    Outcome r = h.run({"host", "forget", "web-1"});
    EXPECT_EQ(r.code, 0) << r.err;
}

}  // namespace
}  // namespace wm::commands
