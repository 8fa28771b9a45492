#include <gtest/gtest.h>

#include <regex>

#include "fake_api_client.hpp"
#include "wm/api/http_client.hpp"
#include "wm/api/retry.hpp"

namespace wm::api {
namespace {

using namespace std::chrono_literals;
using testing::FakeApiClient;
using testing::header_of;

ApiResponse with_retry_after(std::optional<std::string> value) {
    ApiResponse r;
    r.status = 503;
    if (value) r.headers.emplace_back("Retry-After", *value);
    return r;
}

TEST(RetryAfter, ReadsWholeSecondsOnly) {
    const std::vector<std::pair<std::optional<std::string>, std::chrono::seconds>> cases = {
        {std::nullopt, 1s},
        {"", 1s},
        {"3", 3s},
        {"+5", 5s},
        {"0", 0s},
        {"30", 10s},
        {"Wed, 21 Oct 2026 07:28:00 GMT", 1s},
        {" 5", 1s},
        {"+", 1s},
        {"-1", 1s},
        {"1.5", 1s},
        {"99999999999999999999999", 1s},
        {"18446744073709551615", 10s},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(retry_after_time(with_retry_after(value)), expected) << value.value_or("<none>");
    }
}

TEST(IdempotencyKey, IsVersion4Uuid) {
    std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    auto a = new_idempotency_key();
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_NE(a, new_idempotency_key());
}

TEST(SendWithRetry, Get503ThreeTimesReturnsLastAnswer) {
    FakeApiClient client;
    client.reply(503, "a").reply(503, "b", {{"retry-after", "30"}}).reply(503, "c");
    FakeInterrupt interrupt;
    auto r = send_with_retry(client, ApiRequest(ApiMethod::GET, "/api/v1/hosts"), interrupt);
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body, "c");
    EXPECT_EQ(client.requests.size(), 3u);
    EXPECT_EQ(interrupt.sleeps, (std::vector<std::chrono::nanoseconds>{1s, 10s}));
    EXPECT_FALSE(header_of(client.requests[0], "idempotency-key"));
}

TEST(SendWithRetry, KeyedPostRetriesFailuresWithTheSameKey) {
    FakeApiClient client;
    client.fail("connection refused").fail("connection refused").reply(201, "{}");
    FakeInterrupt interrupt;
    auto r = send_with_retry(client, ApiRequest(ApiMethod::POST, "/api/v1/change-sets"), interrupt);
    EXPECT_EQ(r.status, 201);
    ASSERT_EQ(client.requests.size(), 3u);
    EXPECT_EQ(interrupt.sleeps, (std::vector<std::chrono::nanoseconds>{500ms, 1s}));
    auto key = header_of(client.requests[0], "idempotency-key");
    ASSERT_TRUE(key);
    for (const auto& request : client.requests) {
        EXPECT_EQ(header_of(request, "idempotency-key"), key);
        EXPECT_EQ(request.headers.size(), 1u);
    }
}

TEST(SendWithRetry, ARefusedAnswerIsNotAskedForAgain) {
    FakeApiClient client;
    client.fail(Error("303 not followed", std::make_shared<RequestFailure>(RequestFailure::Kind::RefusedRedirect)))
        .reply(201, "{}");
    FakeInterrupt interrupt;
    EXPECT_THROW(send_with_retry(client, ApiRequest(ApiMethod::POST, "/api/v1/change-sets"), interrupt), Error);
    EXPECT_EQ(client.requests.size(), 1u);
}

// Only requests sent while a Watch is held stop at Ctrl-C; such a stop is
// final, for a GET too.
TEST(SendWithRetry, RequestsCarryTheInterruptOnlyUnderAWatch) {
    FakeApiClient client;
    client.reply(200).fail(interrupted_error()).reply(200);
    FakeInterrupt interrupt;
    send_with_retry(client, ApiRequest(ApiMethod::GET, "/a"), interrupt);
    {
        auto watch = interrupt.watch();
        Error failure("none");
        try {
            send_with_retry(client, ApiRequest(ApiMethod::GET, "/b"), interrupt);
        } catch (const Error& e) {
            failure = e;
        }
        EXPECT_TRUE(is_interrupted(failure));
    }
    ASSERT_EQ(client.requests.size(), 2u);
    EXPECT_EQ(client.requests[0].interrupt, nullptr);
    EXPECT_EQ(client.requests[1].interrupt, &interrupt);
    EXPECT_TRUE(interrupt.sleeps.empty());
    EXPECT_EQ(client.pending(), 1u);
}

TEST(SendWithRetry, GivenIdempotencyKeyIsKept) {
    FakeApiClient client;
    client.fail("x").reply(200);
    FakeInterrupt interrupt;
    send_with_retry(client, ApiRequest(ApiMethod::POST, "/api/v1/x").with_header_str("Idempotency-Key", "k1"),
                    interrupt);
    for (const auto& request : client.requests) {
        ASSERT_EQ(request.headers.size(), 1u);
        EXPECT_EQ(request.headers[0], (std::pair<std::string, std::string>{"Idempotency-Key", "k1"}));
    }
}

TEST(SendWithRetry, NotRetryableRequestsFailAtOnce) {
    AgentTarget agent;
    std::vector<ApiRequest> requests = {
        ApiRequest(ApiMethod::PUT, "/api/v1/x"),
        ApiRequest(ApiMethod::PATCH, "/api/v1/x"),
        ApiRequest(ApiMethod::DELETE, "/api/v1/x"),
        ApiRequest(ApiMethod::POST, "/api/v1/tokens"),
        ApiRequest(ApiMethod::POST, "/api/v1/tokensXYZ"),
        ApiRequest(ApiMethod::POST, "/api/v1/enrollment-tokens/abc"),
    };
    ApiRequest agent_post(ApiMethod::POST, "/agent/v1/vector/enroll");
    agent_post.agent_target = agent;
    requests.push_back(agent_post);
    for (const auto& request : requests) {
        FakeApiClient client;
        client.fail("refused");
        FakeInterrupt interrupt;
        EXPECT_THROW(send_with_retry(client, request, interrupt), Error) << request.path;
        EXPECT_EQ(client.requests.size(), 1u);
        EXPECT_TRUE(client.requests[0].headers.empty()) << request.path;

        FakeApiClient busy;
        busy.reply(503).reply(200);
        EXPECT_EQ(send_with_retry(busy, request, interrupt).status, 503);
        EXPECT_EQ(busy.requests.size(), 1u);
    }
}

TEST(SendWithRetry, TooManyRequestsRepeatsEveryRequestUpToFiveAttempts) {
    FakeApiClient client;
    for (int i = 0; i < 6; ++i) client.reply(429, "", {{"retry-after", "0"}});
    FakeInterrupt interrupt;
    auto r = send_with_retry(client, ApiRequest(ApiMethod::POST, "/api/v1/tokens"), interrupt);
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(client.requests.size(), 5u);
    EXPECT_EQ(interrupt.sleeps.size(), 4u);
    EXPECT_FALSE(header_of(client.requests.back(), "idempotency-key"));
}

TEST(SendWithRetry, SharedCounterAcrossOutcomes) {
    {
        // Two 429 answers, then a 503 at attempt 3: not repeated.
        FakeApiClient client;
        client.reply(429).reply(429).reply(503).reply(200);
        FakeInterrupt interrupt;
        EXPECT_EQ(send_with_retry(client, ApiRequest(ApiMethod::GET, "/x"), interrupt).status, 503);
        EXPECT_EQ(client.requests.size(), 3u);
    }
    {
        // Two failures, then a 429 at attempt 3: still repeated.
        FakeApiClient client;
        client.fail("a").fail("b").reply(429).reply(200);
        FakeInterrupt interrupt;
        EXPECT_EQ(send_with_retry(client, ApiRequest(ApiMethod::GET, "/x"), interrupt).status, 200);
        EXPECT_EQ(client.requests.size(), 4u);
    }
    {
        // The last failure comes back unchanged.
        FakeApiClient client;
        client.fail("one").fail("two").fail("three");
        FakeInterrupt interrupt;
        try {
            send_with_retry(client, ApiRequest(ApiMethod::GET, "/x"), interrupt);
            FAIL();
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text(), "three");
        }
    }
}

TEST(SendWithRetry, OtherStatusesReturnAtOnce) {
    for (std::uint16_t status : {200, 304, 404, 500, 502}) {
        FakeApiClient client;
        client.reply(status);
        FakeInterrupt interrupt;
        EXPECT_EQ(send_with_retry(client, ApiRequest(ApiMethod::GET, "/x"), interrupt).status, status);
        EXPECT_TRUE(interrupt.sleeps.empty());
    }
}

TEST(SendWithRetry, CtrlCDuringPauseStopsTheCall) {
    FakeApiClient client;
    client.reply(503).reply(200);
    FakeInterrupt interrupt;
    interrupt.interrupt_at = 0;
    try {
        send_with_retry(client, ApiRequest(ApiMethod::GET, "/x"), interrupt);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "interrupted");
    }
    EXPECT_EQ(client.requests.size(), 1u);
}

}  // namespace
}  // namespace wm::api
