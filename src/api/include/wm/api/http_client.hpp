#pragma once
// HttpClient: the one ApiClient that reaches the network (libcurl). Built once
// per command from the resolved context; immutable afterwards and safe to use
// from several threads. Building it reads the CA file only: libcurl is loaded
// and initialised, and the connection pool built, when the first request is
// sent, so a command that sends none never loads the HTTP stack. Every request carries the user agent "wendlectl/1.1.0";
// API requests carry "authorization: Bearer {token}", agent-listener requests
// never do. Redirects are followed (at most 10, http and https only) and the
// bearer token is never sent to another scheme, host or port; a 301, 302 or
// 303 answer to any method but GET is not followed (it would repeat the
// request as a GET or without its body) and ends the request with an error
// naming the status and the location. The path is sent as given ("." and
// ".." segments are not removed).

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "wm/api/request.hpp"
#include "wm/core/error.hpp"

namespace wm::api {

struct Config;
struct EnvSettings;

// The total time of one request, from connecting to the last body byte.
inline constexpr std::chrono::seconds kRequestTimeout{300};

// The failures of an API request without a server or a token.
inline constexpr std::string_view kNoServerMessage =
    "no server: run `wendlectl login SERVER`, or set WENDLECTL_SERVER";
inline constexpr std::string_view kNoTokenMessage =
    "no API token: run `wendlectl login SERVER`, or set WENDLECTL_TOKEN";

// Rides on the failures of perform_request that come from the transfer.
class RequestFailure final : public ErrorPayload {
public:
    enum class Kind {
        NoAnswer,         // no usable answer: no connection, TLS, timeout, a lost body
        TlsHostName,      // no answer: the server's certificate does not name its host
        RefusedRedirect,  // the server answered 301, 302 or 303 to a method other than GET
        Interrupted,      // a Ctrl-C stopped the request (or the pause before repeating it)
    };
    explicit RequestFailure(Kind kind) : kind(kind) {}
    // Whether the server answered (repeating the request gets the same answer).
    bool answered() const { return kind == Kind::RefusedRedirect; }
    Kind kind;
};

// "interrupted", of kind RequestFailure::Kind::Interrupted: a Ctrl-C stopped
// a request under a held Watch, or the pause before repeating one.
Error interrupted_error();
// Whether the failure, or one in its chain, is interrupted_error().
bool is_interrupted(const Error& failure);

struct HttpSettings {
    std::chrono::milliseconds timeout = kRequestTimeout;
};

class HttpClient final : public ApiClient {
public:
    // Reads and checks the CA file (tls.hpp errors). Every trailing "/" of the
    // server URL is removed. A missing server or token is not an error here:
    // API requests then fail with "no server: ..." / "no API token: ...".
    static std::shared_ptr<HttpClient> create(std::optional<std::string> server, std::optional<std::string> token,
                                              std::optional<std::filesystem::path> ca_cert,
                                              const HttpSettings& settings = {});

    std::optional<std::string> server_url() const override { return server_; }
    const std::optional<std::filesystem::path>& ca_cert() const { return ca_cert_; }
    const HttpSettings& settings() const { return settings_; }

    // Sends one request and returns the answer whatever its status. Throws
    // wm::Error when no answer arrived: "{METHOD} {base}{path}" around the
    // HTTP client's error for failures up to the response head.
    ApiResponse send(ApiRequest request) override { return perform_request(std::move(request)); }
    ApiResponse perform_request(ApiRequest request) const;

    struct Transport;  // the configured HTTP client and its connection pool

private:
    HttpClient() = default;
    std::optional<std::string> server_;
    std::optional<std::string> token_;
    std::optional<std::filesystem::path> ca_cert_;
    HttpSettings settings_;
    std::shared_ptr<Transport> client_;
};

// The dispatcher's client: resolve_ca_cert, resolve_context (which throws
// "no context {name}") and HttpClient::create, in that order.
std::shared_ptr<HttpClient> client_for_context(const Config& config, const std::optional<std::string>& context_name,
                                               const EnvSettings& env);

// Wraps the failure of sending one request in "{METHOD} {base_url}{path}",
// with any user:password part of the URL removed.
Error with_request_context(const Error& failure, ApiMethod method, std::string_view base_url, std::string_view path);

// The text with the user:password part of every URL in it removed
// ("https://u:p@host/x" becomes "https://host/x").
std::string strip_url_credentials(std::string_view text);

}  // namespace wm::api
