#include "wm/api/json_calls.hpp"

#include <set>

#include "wm/api/api_error.hpp"
#include "wm/api/retry.hpp"
#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"

namespace wm::api {

ApiResponse send_checked(ApiClient& client, ApiRequest request, Interrupt& interrupt) {
    ApiResponse response = send_with_retry(client, std::move(request), interrupt);
    if (response.is_success()) return response;
    throw ApiError::from_response(response).to_error();
}

Json answer_json(const ApiResponse& response, ApiMethod method, std::string_view path, TextAnswer text) {
    if (text == TextAnswer::Refuse && !response.body.empty()) {
        Expected<Json> value = json::parse(response.body);
        if (!value) {
            throw Error("the server's answer to " + std::string(method_name(method)) + " " +
                        std::string(path.substr(0, path.find('?'))) + " is not JSON");
        }
        return std::move(value).value();
    }
    return body_to_json(response.body, Json());
}

Json send_json(ApiClient& client, ApiRequest request, Interrupt& interrupt, TextAnswer text) {
    const ApiMethod method = request.method;
    const std::string path = request.path;
    ApiResponse response = send_checked(client, std::move(request), interrupt);
    return answer_json(response, method, path, text);
}

Json api_get_json(ApiClient& client, std::string_view path, Interrupt& interrupt, TextAnswer text) {
    return send_json(client, ApiRequest(ApiMethod::GET, std::string(path)), interrupt, text);
}

std::optional<Json> api_get_json_optional(ApiClient& client, std::string_view path, Interrupt& interrupt,
                                          TextAnswer text) {
    try {
        return api_get_json(client, path, interrupt, text);
    } catch (const Error& error) {
        // Only the refusal of this very request counts, not a wrapped one.
        if (auto* api = dynamic_cast<const ApiError*>(error.payload()); api != nullptr && api->status() == 404) {
            return std::nullopt;
        }
        throw;
    }
}

std::string api_get_bytes(ApiClient& client, std::string_view path, Interrupt& interrupt) {
    return send_checked(client, ApiRequest(ApiMethod::GET, std::string(path)), interrupt).body;
}

namespace {

Json send_with_body(ApiClient& client, ApiMethod method, std::string_view path, const Json& value,
                    Interrupt& interrupt, TextAnswer text) {
    return send_json(client, ApiRequest(method, std::string(path)).with_json_body(value), interrupt, text);
}

}  // namespace

Json api_post_json(ApiClient& client, std::string_view path, const Json& value, Interrupt& interrupt,
                   TextAnswer text) {
    return send_with_body(client, ApiMethod::POST, path, value, interrupt, text);
}

Json api_put_json(ApiClient& client, std::string_view path, const Json& value, Interrupt& interrupt,
                  TextAnswer text) {
    return send_with_body(client, ApiMethod::PUT, path, value, interrupt, text);
}

Json api_patch_json(ApiClient& client, std::string_view path, const Json& value, Interrupt& interrupt,
                    TextAnswer text) {
    return send_with_body(client, ApiMethod::PATCH, path, value, interrupt, text);
}

Json api_delete(ApiClient& client, std::string_view path, Interrupt& interrupt, TextAnswer text) {
    return send_json(client, ApiRequest(ApiMethod::DELETE, std::string(path)), interrupt, text);
}

void api_list_pages(ApiClient& client, std::string_view path, const std::function<void(Json& page)>& page,
                    Interrupt& interrupt) {
    const std::string base(path);
    const char separator = base.find('?') != std::string::npos ? '&' : '?';
    const std::string shown = base.substr(0, base.find('?'));
    std::string next = base + separator + "limit=1000";
    std::set<std::string> seen_cursors;
    for (std::size_t number = 1;; ++number) {
        Json reply = api_get_json(client, next, interrupt);
        // A sign-in page, a proxy's error page or a cut body is not a page
        // of the listing: ending here would pass for a shorter listing.
        if (!reply.is_object()) {
            throw Error("page " + std::to_string(number) + " of " + shown + " is not a JSON object");
        }
        std::optional<std::string> cursor;
        if (auto text = json::string_member(reply, "next_cursor")) cursor = std::string(*text);
        if (cursor && !seen_cursors.emplace(*cursor).second) {
            throw Error("the server repeated page cursor " + wm::quoted(*cursor));
        }
        page(reply);
        if (!cursor) break;
        next = base + separator + "limit=1000&cursor=" + encode_path_segment(*cursor);
    }
}

Json api_list_all(ApiClient& client, std::string_view path, Interrupt& interrupt) {
    Json items = Json::array();
    Json last;
    api_list_pages(
        client, path,
        [&](Json& page) {
            if (json::array_member(page, "items") != nullptr) {
                // Move the page's items: a long listing is held once, not twice.
                for (Json& item : page["items"]) items.push_back(std::move(item));
            }
            last = std::move(page);
        },
        interrupt);
    last["items"] = std::move(items);
    last["next_cursor"] = nullptr;
    return last;
}

}  // namespace wm::api
