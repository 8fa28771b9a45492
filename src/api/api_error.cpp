#include "wm/api/api_error.hpp"

#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"

namespace wm::api {

ApiError::ApiError() : body_(std::make_shared<const Json>()) {}

const Json& ApiError::body() const { return *body_; }

Json body_to_json(std::string_view body, const Json& empty) {
    if (body.empty()) return empty;
    if (auto value = json::parse(body)) return std::move(value).value();
    return Json(utf8::lossy(body));
}

ApiError ApiError::from_response(const ApiResponse& response) {
    ApiError e;
    e.status_ = response.status;
    Json body = body_to_json(response.body, Json(std::string()));
    if (auto code = json::string_member(body, "code")) e.code_ = std::string(*code);
    if (auto title = json::string_member(body, "title")) {
        e.title_ = std::string(*title);
    } else {
        e.title_ = "HTTP " + std::to_string(response.status);
    }
    if (auto detail = json::string_member(body, "detail")) {
        e.detail_ = std::string(*detail);
    } else if (body.is_string() && !body.get_ref<const std::string&>().empty()) {
        e.detail_ = body.get<std::string>();
    }
    if (const Json* list = json::array_member(body, "diagnostics")) {
        if (auto diagnostics = read_diagnostic_list(*list)) e.diagnostics_ = std::move(*diagnostics);
    }
    e.body_ = std::make_shared<const Json>(std::move(body));
    return e;
}

Error ApiError::to_error() const {
    return Error(format_api_error(*this), std::make_shared<const ApiError>(*this));
}

std::string format_api_error(const ApiError& error) {
    std::string out = std::to_string(error.status());
    out += ' ';
    out += error.detail() ? *error.detail() : error.title();
    if (!error.code().empty()) {
        out += " (";
        out += error.code();
        out += ')';
    }
    return out;
}

const ApiError* find_api_error(const Error& error) { return error.find_payload<ApiError>(); }

}  // namespace wm::api
