#pragma once
// A scripted ApiClient: each send records the request and plays the next
// scripted outcome (an answer or a failure without an answer).

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "wm/api/request.hpp"
#include "wm/core/error.hpp"

namespace wm::api::testing {

class FakeApiClient final : public ApiClient {
public:
    std::vector<ApiRequest> requests;
    std::optional<std::string> server = "https://wm.test";

    FakeApiClient& reply(std::uint16_t status, std::string body = "", HeaderList headers = {}) {
        ApiResponse r;
        r.status = status;
        r.body = std::move(body);
        r.headers = std::move(headers);
        script_.emplace_back(std::move(r));
        return *this;
    }
    FakeApiClient& fail(std::string message) { return fail(Error(std::move(message))); }
    FakeApiClient& fail(Error error) {
        script_.emplace_back(std::move(error));
        return *this;
    }
    std::size_t pending() const { return script_.size(); }

    std::optional<std::string> server_url() const override { return server; }

    ApiResponse send(ApiRequest request) override {
        requests.push_back(request);
        if (script_.empty()) throw Error("fake: no scripted reply for " + request.path);
        auto next = std::move(script_.front());
        script_.pop_front();
        if (auto* error = std::get_if<Error>(&next)) throw *error;
        return std::get<ApiResponse>(std::move(next));
    }

private:
    std::deque<std::variant<ApiResponse, Error>> script_;
};

// The value of the first header named `name` (exact name), or nothing.
inline std::optional<std::string> header_of(const ApiRequest& request, std::string_view name) {
    for (const auto& [n, v] : request.headers) {
        if (n == name) return v;
    }
    return std::nullopt;
}

}  // namespace wm::api::testing
