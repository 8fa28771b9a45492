// The administration lookups: the id test, the member row predicate, and the
// generic lookup by a field of one collection page. The team and member
// lookups are exercised through the commands that use them (admin_test.cpp).

#include <gtest/gtest.h>

#include "fake_api_client.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/lookups.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/output/output_context.hpp"

namespace wm::commands {
namespace {

TEST(IsUuidText, AcceptsExactlyTheFourForms) {
    const char* accepted[] = {
        "0123456789abcdef0123456789ABCDEF",
        "01234567-89ab-cdef-0123-456789ABCDEF",
        "{01234567-89ab-cdef-0123-456789abcdef}",
        "urn:uuid:01234567-89ab-cdef-0123-456789abcdef",
        "URN:Uuid:01234567-89AB-CDEF-0123-456789ABCDEF",
    };
    for (const char* text : accepted) EXPECT_TRUE(is_uuid_text(text)) << text;
    const char* refused[] = {
        "",
        "0123456789abcdef0123456789abcde",                  // 31 digits
        "0123456789abcdef0123456789abcdef0",                // 33 digits
        "0123456789abcdef0123456789abcdeg",                 // not a hex digit
        "0123456-789ab-cdef-0123-456789abcdef",             // hyphen one place early
        "01234567-89ab-cdef-0123-456789abcde-",             // hyphen in place of a digit
        "01234567-89ab-cdef-0123_456789abcdef",             // another separator
        "{01234567-89ab-cdef-0123-456789abcdef",            // brace without its pair
        "01234567-89ab-cdef-0123-456789abcdef}",
        "{0123456789abcdef0123456789abcdef}",               // braces around 32 digits
        "urn:uuid:0123456789abcdef0123456789abcdef",        // URN with 32 digits
        "urn:uuid:{01234567-89ab-cdef-0123-456789abcdef}",  // URN with braces
        "urn-uuid:01234567-89ab-cdef-0123-456789abcdef",
        " 01234567-89ab-cdef-0123-456789abcdef",            // white space
        "01234567-89ab-cdef-0123-456789abcdef\n",
        "\xef\xbc\x90" "123456789abcdef0123456789abcde",     // a full-width digit
    };
    for (const char* text : refused) EXPECT_FALSE(is_uuid_text(text)) << text;
}

TEST(UserRowMatches, FoldsAsciiLettersOnly) {
    struct Case {
        const char* row;
        const char* wanted;
        bool matches;
    };
    const Case cases[] = {
        {R"({"email": "jdoe@example.com"})", "JDOE@EXAMPLE.COM", true},
        {R"({"subject": "JDoe"})", "jdoe", true},
        {R"({"display_name": "Jane Doe"})", "jane doe", true},
        {R"({"subject": 7, "email": null, "display_name": "jd"})", "jd", true},  // later key decides
        {R"({"display_name": "\u00e9mile"})", "\u00c9MILE", false},            // no Unicode folding
        {R"({"display_name": "\u00e9mile"})", "\u00e9MILE", true},
        {R"({"subject": "jdoe"})", "jdoe ", false},  // length mismatch
        {R"({"subject": "jdoe2"})", "jdoe", false},
        {R"({"subject": "j@doe"})", "j`doe", false},  // '@' and '`' are not letters
        {R"({"subject": "[x]"})", "{x}", false},
        {R"({"subject": 1, "email": ["jd"], "display_name": {"jd": 1}})", "jd", false},
        {R"({"name": "jd", "id": "jd"})", "jd", false},  // other keys are not compared
        {R"(["jd"])", "jd", false},
        {R"("jd")", "jd", false},
        {R"({"subject": ""})", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(user_row_matches(json::parse(c.row).value(), c.wanted), c.matches) << c.row << " / " << c.wanted;
    }
}

// A call context whose client is the fake.
struct LookupCall {
    std::shared_ptr<api::testing::FakeApiClient> api = std::make_shared<api::testing::FakeApiClient>();
    cli::ArgMatches args;
    output::OutputContext ctx;
    Call call{"test", args, ctx};
    LookupCall() { ctx.api = api; }
};

TEST(ResolveObjectId, SearchesTheOnePageOfTheBarePath) {
    LookupCall t;
    t.api->reply(200, R"({"items": [{"name": "edge", "id": "a1"}, {"name": "edge", "id": "a2"}],
                          "next_cursor": "more"})");
    EXPECT_EQ(resolve_object_id(t.call, "/api/v1/trust-anchors", "name", "edge"), "a1");
    ASSERT_EQ(t.api->requests.size(), 1u);
    EXPECT_EQ(t.api->requests[0].path, "/api/v1/trust-anchors");

    // The id forms cost no request and come back as typed.
    LookupCall ids;
    for (const char* id : {"{01234567-89AB-cdef-0123-456789abcdef}", "0123456789abcdef0123456789abcdef"}) {
        EXPECT_EQ(resolve_object_id(ids.call, "/api/v1/zones", "name", id), id);
    }
    EXPECT_TRUE(ids.api->requests.empty());
}

TEST(ResolveObjectId, TheFirstRowOfTheNameDecidesOrItFails) {
    const char* replies[] = {
        R"({"items": [{"name": "edge", "id": 7}, {"name": "edge", "id": "a2"}]})",  // first row has no string id
        R"({"items": [{"name": "edge", "id": ""}]})",
        R"({"items": [{"name": "Edge", "id": "a1"}, {"name": "edge ", "id": "a2"}]})",
        R"({"items": {"name": "edge", "id": "a1"}})",
        R"([{"name": "edge", "id": "a1"}])",
        "",
    };
    for (const char* reply : replies) {
        LookupCall t;
        t.api->reply(200, reply);
        try {
            resolve_object_id(t.call, "/api/v1/trust-anchors", "name", "edge");
            ADD_FAILURE() << reply;
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text(), "no edge in /api/v1/trust-anchors") << reply;
            EXPECT_EQ(exit_code_of_error(e), 1);
        }
    }
    // A page that is not JSON says so rather than that the name is missing.
    {
        LookupCall t;
        t.api->reply(200, "<html>busy</html>");
        try {
            resolve_object_id(t.call, "/api/v1/trust-anchors", "name", "edge");
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text(), "the server's answer to GET /api/v1/trust-anchors is not JSON");
            EXPECT_EQ(exit_code_of_error(e), 1);
        }
    }
    // A refused request is the request's error.
    LookupCall t;
    t.api->reply(409, R"({"title": "Conflict"})");
    try {
        resolve_object_id(t.call, "/api/v1/trust-anchors", "name", "edge");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(exit_code_of_error(e), 3);
    }
}

}  // namespace
}  // namespace wm::commands
