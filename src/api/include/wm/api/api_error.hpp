#pragma once
// The typed error of a refused request: the HTTP status and the server's
// problem body. It rides on a wm::Error as its payload, so that the exit code
// (3 for 409, 412 and 422) and the printed body are found anywhere in the
// chain.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/diagnostic.hpp"
#include "wm/api/request.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::api {

class ApiError final : public ErrorPayload {
public:
    // Builds the error of a non-2xx answer; never fails, whatever the body holds.
    static ApiError from_response(const ApiResponse& response);

    std::optional<std::uint16_t> http_status() const override { return status_; }

    std::uint16_t status() const { return status_; }
    const std::string& code() const { return code_; }
    const std::string& title() const { return title_; }
    const std::optional<std::string>& detail() const { return detail_; }
    const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
    const Json& body() const;

    // The wm::Error that carries this payload; its message is format_api_error.
    Error to_error() const;

private:
    ApiError();
    std::uint16_t status_ = 0;
    std::string code_;
    std::string title_;
    std::optional<std::string> detail_;
    std::vector<Diagnostic> diagnostics_;
    std::shared_ptr<const Json> body_;
};

// "{status} {detail or title}" and " ({code})" when there is a code.
std::string format_api_error(const ApiError& error);

// The API error in the chain of `error`, or null.
const ApiError* find_api_error(const Error& error);

// A reply body as a JSON value: one JSON text (white space around it allowed)
// gives its value; any other body gives a string of the body decoded as UTF-8
// with replacement characters. `empty` is the value of an empty body.
Json body_to_json(std::string_view body, const Json& empty);

}  // namespace wm::api
