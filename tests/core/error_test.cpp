#include <gtest/gtest.h>

#include "wm/core/error.hpp"
#include "wm/core/utf8.hpp"

namespace {

struct FakeStatus : wm::ErrorPayload {
    explicit FakeStatus(std::uint16_t s) : status(s) {}
    std::optional<std::uint16_t> http_status() const override { return status; }
    std::uint16_t status;
};

TEST(Error, FullTextJoinsTheChainOutermostFirst) {
    wm::Error inner("No such file or directory (os error 2)");
    wm::Error outer = inner.wrap("reading x.toml").wrap("loading");
    EXPECT_EQ(outer.full_text(), "loading: reading x.toml: No such file or directory (os error 2)");
    EXPECT_STREQ(outer.what(), outer.full_text().c_str());
    EXPECT_EQ(wm::exit_code_of_error(outer), 1);
}

TEST(Error, ExitCodesFollowTheChain) {
    EXPECT_EQ(wm::exit_code_of_error(wm::Error::usage("invalid selector: x").wrap("outer")), 2);
    struct Case {
        std::uint16_t status;
        int code;
    };
    for (Case c : {Case{409, 3}, {412, 3}, {422, 3}, {400, 1}, {404, 1}, {410, 1}, {413, 1}, {421, 1}, {500, 1}}) {
        wm::Error api("api", std::make_shared<FakeStatus>(c.status));
        EXPECT_EQ(wm::exit_code_of_error(api), c.code) << c.status;
        EXPECT_EQ(wm::exit_code_of_error(api.wrap("waiting")), c.code) << c.status;
        ASSERT_NE(api.wrap("x").find_payload<FakeStatus>(), nullptr);
    }
    // A usage error wins over an API error further down.
    wm::Error api("api", std::make_shared<FakeStatus>(409));
    wm::Error usage("bad", wm::ErrorKind::Usage);
    EXPECT_EQ(wm::exit_code_of_error(api.wrap("x")), 3);
    EXPECT_EQ(wm::exit_code_of_error(usage), 2);
}

TEST(Utf8, LossyReplacesEachMaximalInvalidSubsequence) {
    struct Case {
        std::string in, out;
    };
    const std::string r = "\xEF\xBF\xBD";
    for (const Case& c : {Case{"abc", "abc"},
                          {"a\x80" "b", "a" + r + "b"},
                          {"\xE2\x82", r},                      // truncated 3-byte sequence: one U+FFFD
                          {"\xE2\x82" "A", r + "A"},
                          {"\xF0\x80\x80", r + r + r},          // overlong lead: each byte invalid
                          {"\xED\xA0\x80", r + r + r},          // surrogate
                          {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
                          {"\xC3\xA9\xFF", "\xC3\xA9" + r}}) {
        EXPECT_EQ(wm::utf8::lossy(c.in), c.out);
        EXPECT_EQ(wm::utf8::is_valid(c.in), c.in == c.out);
    }
    EXPECT_EQ(wm::utf8::count_scalars("h\xC3\xA9\xF0\x9F\x98\x80"), 3u);
    EXPECT_EQ(wm::utf8::from_u32(wm::utf8::to_u32("\xF0\x9F\x98\x80x")), "\xF0\x9F\x98\x80x");
}

}  // namespace
