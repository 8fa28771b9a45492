#pragma once
// The two plain records of every server call, the ApiClient interface they go
// through, and the text operations that put caller values into request paths.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wm/core/json_fwd.hpp"

namespace wm {
class Interrupt;
}

namespace wm::api {

enum class ApiMethod : std::uint8_t { GET = 0, POST = 1, PUT = 2, PATCH = 3, DELETE = 4 };

const char* method_name(ApiMethod method);

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// A client certificate and its key, as file paths.
struct ClientIdentity {
    std::string cert_file;
    std::string key_file;
};

// Present only on requests to the agent listener under /agent/v1/.
struct AgentTarget {
    std::optional<std::string> base_url;
    std::optional<ClientIdentity> identity;
};

struct ApiRequest {
    ApiMethod method = ApiMethod::GET;
    std::string path;  // path and query, beginning with "/"
    HeaderList headers;
    std::optional<std::string> body;
    std::optional<AgentTarget> agent_target;
    // Set by send_with_retry while a Watch of its interrupt is held: a Ctrl-C
    // then stops the transfer within a fraction of a second, and the request
    // fails with interrupted_error() (http_client.hpp). Null: runs to its end.
    Interrupt* interrupt = nullptr;

    ApiRequest() = default;
    ApiRequest(ApiMethod m, std::string p) : method(m), path(std::move(p)) {}

    ApiRequest with_header(std::string name, std::string value) &&;
    ApiRequest with_header_str(std::string_view name, std::string_view value) &&;
    // Compact JSON body plus "content-type: application/json" (appended).
    ApiRequest with_json_body(const Json& value) &&;
};

struct ApiResponse {
    std::uint16_t status = 0;
    HeaderList headers;
    std::string body;

    bool is_success() const { return status >= 200 && status <= 299; }
    // First header whose name equals `name` ignoring ASCII case.
    std::optional<std::string_view> header(std::string_view name) const;
};

// Every API call goes through this interface; HttpClient is the real one and
// tests use a scripted fake. `send` throws wm::Error when no answer arrived.
class ApiClient {
public:
    virtual ~ApiClient();
    virtual std::optional<std::string> server_url() const = 0;
    virtual ApiResponse send(ApiRequest request) = 0;
};

using ApiClientPtr = std::shared_ptr<ApiClient>;

// Percent-encodes everything but ASCII letters, digits and "*-._" (space is
// %20); a text of dots alone is written as "%2E" per dot, so that no segment
// can step up or stay in place.
std::string encode_path_segment(std::string_view text);
// Why a caller's value cannot be one path segment: an empty text, "." and ".."
// would name another resource ("{quoted value} is not a valid {what}").
std::optional<std::string> path_segment_problem(std::string_view value, std::string_view what);
// path?key=value&... with form encoding (space is "+"); absent values are skipped.
std::string path_with_query(std::string_view path,
                            const std::vector<std::pair<std::string, std::optional<std::string>>>& pairs);

}  // namespace wm::api
