#include <gtest/gtest.h>

#include "wm/api/request.hpp"

namespace wm::api {
namespace {

TEST(Request, EncodePathSegment) {
    EXPECT_EQ(encode_path_segment("a b+c/d"), "a%20b%2Bc%2Fd");
    EXPECT_EQ(encode_path_segment("\xC3\xA9"), "%C3%A9");
    EXPECT_EQ(encode_path_segment(""), "");
    EXPECT_EQ(encode_path_segment("web-1.example_x*"), "web-1.example_x*");
    EXPECT_EQ(encode_path_segment("~%?#"), "%7E%25%3F%23");
    // A segment of dots alone would step within the path.
    EXPECT_EQ(encode_path_segment("."), "%2E");
    EXPECT_EQ(encode_path_segment(".."), "%2E%2E");
    EXPECT_EQ(encode_path_segment("..."), "%2E%2E%2E");
    EXPECT_EQ(encode_path_segment("..a"), "..a");
}

TEST(Request, PathSegmentProblem) {
    EXPECT_EQ(path_segment_problem("", "host"), "\"\" is not a valid host");
    EXPECT_EQ(path_segment_problem(".", "host"), "\".\" is not a valid host");
    EXPECT_EQ(path_segment_problem("..", "agent id"), "\"..\" is not a valid agent id");
    for (const char* fine : {"...", "a.", ".a", "web-1"}) EXPECT_FALSE(path_segment_problem(fine, "host")) << fine;
}

TEST(Request, PathWithQuery) {
    EXPECT_EQ(path_with_query("/api/v1/agents", {{"kind", std::nullopt}}), "/api/v1/agents");
    EXPECT_EQ(path_with_query("/api/v1/hosts", {{"q", "a b"}, {"owner", ""}, {"kind", "server"}}),
              "/api/v1/hosts?q=a+b&owner=&kind=server");
    EXPECT_EQ(path_with_query("/x", {{"a", std::nullopt}, {"b", "1+1/2"}}), "/x?b=1%2B1%2F2");
}

TEST(Response, HeaderLookupAndSuccess) {
    ApiResponse r;
    r.headers = {{"Retry-After", "5"}, {"retry-after", "7"}};
    EXPECT_EQ(r.header("retry-after"), "5");
    EXPECT_FALSE(r.header("etag").has_value());
    for (auto [status, ok] : std::vector<std::pair<int, bool>>{{200, true}, {299, true}, {199, false}, {300, false},
                                                               {304, false}, {404, false}}) {
        r.status = static_cast<std::uint16_t>(status);
        EXPECT_EQ(r.is_success(), ok) << status;
    }
}

TEST(Request, HeadersKeepTheirOrderAndRepeat) {
    ApiRequest r = ApiRequest(ApiMethod::POST, "/p").with_header("if-match", "x").with_header_str("accept", "a");
    r = std::move(r).with_header_str("accept", "b");
    ASSERT_EQ(r.headers.size(), 3u);
    EXPECT_EQ(r.headers[2].second, "b");
}

}  // namespace
}  // namespace wm::api
