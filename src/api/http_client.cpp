#include "wm/api/http_client.hpp"

#include <array>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "ascii.hpp"
#include "curl_library.hpp"
#include "wm/api/config.hpp"
#include "wm/api/env_settings.hpp"
#include "wm/api/tls.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/version.hpp"

namespace wm::api {

namespace {

using detail::curl_library;

bool is_token_char(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_valid_header_name(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (!is_token_char(c)) return false;
    }
    return true;
}

bool is_valid_header_value(std::string_view value) {
    for (unsigned char c : value) {
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    }
    return true;
}

// One header line as curl takes it. "name:" would remove a header, so an
// empty value is written "name;".
std::string header_line(std::string_view name, std::string_view value) {
    if (!is_valid_header_name(name)) throw Error("invalid header name " + quoted(name));
    if (!is_valid_header_value(value)) throw Error("invalid value for header " + std::string(name));
    std::string line(name);
    if (value.empty()) {
        line += ';';
    } else {
        line += ": ";
        line += value;
    }
    return line;
}


std::string trim_trailing_slashes(std::string text) {
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

const char* env_value(const char* name) {
    const char* value = std::getenv(name);
    return (value != nullptr && *value != '\0') ? value : nullptr;
}

struct SlistFree {
    void operator()(curl_slist* list) const { curl_library().slist_free_all(list); }
};

struct EasyFree {
    void operator()(CURL* easy) const { curl_library().easy_cleanup(easy); }
};

// What the callbacks of one transfer fill in.
struct Exchange {
    ApiMethod method = ApiMethod::GET;
    HeaderList headers;      // of the latest response head
    int status = 0;          // of the latest response head
    bool has_location = false;
    bool head_done = false;  // the final response head has arrived (not 1xx, not a redirect)
    bool refused_redirect = false;  // a 301/302/303 after a method that must not become a GET
    std::string body;
};

// curl would follow these with a GET (dropping the body) or repeat the method
// without its body; neither is what the caller asked for.
bool is_method_changing_redirect(int status) { return status == 301 || status == 302 || status == 303; }

std::string header_value(const HeaderList& headers, std::string_view name) {
    for (const auto& [n, v] : headers) {
        if (n == name) return v;
    }
    return "";
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    std::size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new response head (after a redirect or an interim 1xx answer).
        exchange->headers.clear();
        exchange->has_location = false;
        exchange->head_done = false;
        exchange->status = 0;
        auto space = line.find(' ');
        if (space != std::string_view::npos) {
            for (char c : line.substr(space + 1, 3)) {
                if (c < '0' || c > '9') break;
                exchange->status = exchange->status * 10 + (c - '0');
            }
        }
        return length;
    }
    if (line.empty()) {
        bool redirect = exchange->status >= 300 && exchange->status < 400 && exchange->has_location;
        if (redirect && exchange->method != ApiMethod::GET && is_method_changing_redirect(exchange->status)) {
            exchange->refused_redirect = true;
            return 0;  // ends the transfer before curl follows
        }
        exchange->head_done = exchange->status >= 200 && !redirect;
        return length;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    std::string name(line.substr(0, colon));
    for (char& c : name) c = detail::ascii_lower(c);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    if (name == "location") exchange->has_location = true;
    bool visible = true;
    for (unsigned char c : value) visible = visible && ((c >= 0x20 && c <= 0x7E) || c == '\t');
    exchange->headers.emplace_back(std::move(name), visible ? std::string(value) : std::string());
    return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    exchange->body.append(data, size * count);
    return size * count;
}

// All values of one name next to each other, names in order of first appearance.
HeaderList group_headers(HeaderList headers) {
    HeaderList out;
    out.reserve(headers.size());
    std::vector<bool> taken(headers.size(), false);
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (taken[i]) continue;
        const std::string name = headers[i].first;
        for (std::size_t j = i; j < headers.size(); ++j) {
            if (!taken[j] && headers[j].first == name) {
                taken[j] = true;
                out.push_back(std::move(headers[j]));
            }
        }
    }
    return out;
}

// Failures that can end a transfer while the body is being read.
bool is_body_failure(CURLcode code) {
    switch (code) {
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_WRITE_ERROR:
        case CURLE_BAD_CONTENT_ENCODING:
        case CURLE_HTTP2_STREAM:
        case CURLE_HTTP2:
        case CURLE_OUT_OF_MEMORY:
            return true;
        default:
            return false;
    }
}

// curl's words for a certificate that does not name the host asked for.
bool is_host_name_mismatch(CURLcode code, std::string_view text) {
    if (code != CURLE_PEER_FAILED_VERIFICATION) return false;
    return text.find("target host name") != std::string_view::npos ||
           text.find("Hostname mismatch") != std::string_view::npos;
}

// A transfer that a Ctrl-C stops: libcurl asks the progress callback after
// each step of the transfer, and the loop below makes a step at least every
// kInterruptCheckMs even while the server holds its answer.
constexpr int kInterruptCheckMs = 50;

struct InterruptCheck {
    const Interrupt* interrupt = nullptr;
    std::uint64_t caught_at_start = 0;
    bool stopped = false;
};

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* check = static_cast<InterruptCheck*>(user);
    check->stopped = check->stopped || check->interrupt->caught() != check->caught_at_start;
    return check->stopped ? 1 : 0;  // non-zero aborts the transfer
}

struct MultiFree {
    void operator()(CURLM* multi) const { curl_library().multi_cleanup(multi); }
};

// curl_easy_perform with a step every kInterruptCheckMs: the same transfer
// (the easy handle keeps every option), driven by a multi handle of its own.
CURLcode perform_in_steps(const detail::CurlLibrary& curl, CURL* h) {
    std::unique_ptr<CURLM, MultiFree> multi(curl.multi_init());
    if (!multi) throw Error("building the HTTP request failed");
    CURLMcode added = curl.multi_add_handle(multi.get(), h);
    if (added != CURLM_OK) throw Error(curl.multi_strerror(added));
    CURLcode result = CURLE_OK;
    CURLMcode step = CURLM_OK;
    for (;;) {
        int running = 0;
        step = curl.multi_perform(multi.get(), &running);
        if (step != CURLM_OK || running == 0) break;
        step = curl.multi_poll(multi.get(), nullptr, 0, kInterruptCheckMs, nullptr);
        if (step != CURLM_OK) break;
    }
    int left = 0;
    while (CURLMsg* message = curl.multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == h) result = message->data.result;
    }
    curl.multi_remove_handle(multi.get(), h);
    if (step != CURLM_OK) throw Error(curl.multi_strerror(step));
    return result;
}

CURLcode on_ssl_ctx(CURL*, void* ssl_ctx, void* user) {
    const auto* tls = static_cast<const TlsConfig*>(user);
    return tls->apply_to_ssl_ctx(ssl_ctx) ? CURLE_OK : CURLE_SSL_CERTPROBLEM;
}

}  // namespace

// The configured HTTP client: TLS material, settings and a connection pool
// shared by every request made through it. The pool (and libcurl with it)
// comes with the first request.
struct HttpClient::Transport {
    TlsConfig tls;
    HttpSettings settings;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    Transport(TlsConfig t, HttpSettings s) : tls(std::move(t)), settings(s) {}
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;
    ~Transport() {
        if (share_ != nullptr) curl_library().share_cleanup(share_);
    }

    // The connection pool, built on the first call.
    CURLSH* share() {
        std::call_once(share_built_, [this] {
            const detail::CurlLibrary& curl = curl_library();
            CURLSH* built = curl.share_init();
            if (built == nullptr) throw Error("building the HTTP client failed");
            curl.share_setopt(built, CURLSHOPT_LOCKFUNC, &Transport::lock);
            curl.share_setopt(built, CURLSHOPT_UNLOCKFUNC, &Transport::unlock);
            curl.share_setopt(built, CURLSHOPT_USERDATA, this);
            curl.share_setopt(built, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
            curl.share_setopt(built, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl.share_setopt(built, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            share_ = built;
        });
        return share_;
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Transport*>(user)->locks[static_cast<std::size_t>(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<Transport*>(user)->locks[static_cast<std::size_t>(data)].unlock();
    }

private:
    std::once_flag share_built_;
    CURLSH* share_ = nullptr;
};

Error interrupted_error() {
    return Error("interrupted", std::make_shared<RequestFailure>(RequestFailure::Kind::Interrupted));
}

bool is_interrupted(const Error& failure) {
    const auto* kind = failure.find_payload<RequestFailure>();
    return kind != nullptr && kind->kind == RequestFailure::Kind::Interrupted;
}

std::string strip_url_credentials(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t scheme_end = text.find("://", pos);
        if (scheme_end == std::string_view::npos) break;
        std::size_t authority = scheme_end + 3;
        std::size_t end = text.find_first_of("/?# \t\r\n\"'<>", authority);
        if (end == std::string_view::npos) end = text.size();
        std::size_t at = text.substr(authority, end - authority).rfind('@');
        out.append(text.substr(pos, authority - pos));
        pos = (at == std::string_view::npos) ? authority : authority + at + 1;
    }
    out.append(text.substr(pos));
    return out;
}

Error with_request_context(const Error& failure, ApiMethod method, std::string_view base_url, std::string_view path) {
    std::string context = std::string(method_name(method)) + " " + std::string(base_url) + std::string(path);
    return failure.wrap(strip_url_credentials(context));
}

std::shared_ptr<HttpClient> HttpClient::create(std::optional<std::string> server, std::optional<std::string> token,
                                               std::optional<std::filesystem::path> ca_cert,
                                               const HttpSettings& settings) {
    std::shared_ptr<HttpClient> client(new HttpClient());
    if (server) client->server_ = trim_trailing_slashes(std::move(*server));
    client->token_ = std::move(token);
    client->settings_ = settings;
    client->client_ = std::make_shared<Transport>(client_config_with_tls(ca_cert, std::nullopt, std::nullopt), settings);
    client->ca_cert_ = std::move(ca_cert);
    return client;
}

std::shared_ptr<HttpClient> client_for_context(const Config& config, const std::optional<std::string>& context_name,
                                               const EnvSettings& env) {
    auto ca_cert = resolve_ca_cert(config, context_name, env);
    auto resolved = resolve_context(config, context_name, env);
    return HttpClient::create(std::move(resolved.server), std::move(resolved.token), std::move(ca_cert));
}

ApiResponse HttpClient::perform_request(ApiRequest request) const {
    // 1. Where the request goes, with which token and client.
    std::string base_url;
    const std::string* token = nullptr;
    std::shared_ptr<Transport> transport = client_;
    if (!request.agent_target) {
        if (!server_) throw Error(std::string(kNoServerMessage));
        if (!token_) throw Error(std::string(kNoTokenMessage));
        base_url = *server_;
        token = &*token_;
    } else {
        const AgentTarget& target = *request.agent_target;
        if (target.base_url) {
            base_url = *target.base_url;
        } else if (server_) {
            base_url = *server_;
        } else {
            throw Error("no agent URL");
        }
        if (target.identity) {
            transport = std::make_shared<Transport>(
                client_config_with_tls(ca_cert_, std::filesystem::path(target.identity->cert_file),
                                       std::filesystem::path(target.identity->key_file)),
                settings_);
        }
    }
    base_url = trim_trailing_slashes(std::move(base_url));
    const std::string url = base_url + request.path;
    auto in_context = [&](const Error& failure) {
        return with_request_context(failure, request.method, base_url, request.path);
    };

    // 2. Headers: the bearer token first, then the request's own, in order.
    const detail::CurlLibrary& curl = [&]() -> const detail::CurlLibrary& {
        try {
            return curl_library();
        } catch (const Error& failure) {
            throw in_context(failure);
        }
    }();
    std::unique_ptr<curl_slist, SlistFree> header_list;
    auto append = [&](const std::string& line) {
        curl_slist* next = curl.slist_append(header_list.get(), line.c_str());
        if (next == nullptr) throw Error("out of memory");
        header_list.release();
        header_list.reset(next);
    };
    bool has_content_type = false;
    bool has_expect = false;
    try {
        if (token != nullptr) append(header_line("authorization", "Bearer " + *token));
        for (const auto& [name, value] : request.headers) {
            append(header_line(name, value));
            has_content_type = has_content_type || detail::ascii_iequal(name, "content-type");
            has_expect = has_expect || detail::ascii_iequal(name, "expect");
        }
    } catch (const Error& failure) {
        throw in_context(failure);
    }
    // curl would add a form content type to a POST and "Expect: 100-continue"
    // to a large body; the request's own headers decide instead.
    if (!has_content_type) append("Content-Type:");
    if (!has_expect) append("Expect:");

    // 3. The transfer.
    std::unique_ptr<CURL, EasyFree> easy(curl.easy_init());
    if (!easy) throw in_context(Error("building the HTTP request failed"));
    CURL* h = easy.get();
    Exchange exchange;
    exchange.method = request.method;
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl.easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
    curl.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    CURLSH* share = nullptr;
    try {
        share = transport->share();
    } catch (const Error& failure) {
        throw in_context(failure);
    }
    curl.easy_setopt(h, CURLOPT_SHARE, share);
    curl.easy_setopt(h, CURLOPT_URL, url.c_str());
    // The path goes out as built: "." and ".." segments are never squashed
    // into another resource's path.
    curl.easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    curl.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    // Never set CURLOPT_UNRESTRICTED_AUTH: curl drops the authorization header
    // when a redirect leaves the first scheme, host and port.
    curl.easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl.easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(transport->settings.timeout.count()));
    curl.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.easy_setopt(h, CURLOPT_CA_CACHE_TIMEOUT, 0L);  // the extra roots must not leak into a cached store
    curl.easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &on_ssl_ctx);
    curl.easy_setopt(h, CURLOPT_SSL_CTX_DATA, &transport->tls);
    curl.easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl.easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl.easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl.easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    curl.easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());

    // curl reads only the lower-case http_proxy (HTTP_PROXY can be set by a
    // CGI peer); a command-line program takes both. NO_PROXY still applies.
    if (url.size() >= 7 && detail::ascii_iequal(std::string_view(url).substr(0, 7), "http://") &&
        env_value("http_proxy") == nullptr) {
        if (const char* proxy = env_value("HTTP_PROXY")) curl.easy_setopt(h, CURLOPT_PROXY, proxy);
    }

    static const char empty_body[] = "";
    const char* body = request.body ? request.body->data() : empty_body;
    curl_off_t body_size = request.body ? static_cast<curl_off_t>(request.body->size()) : 0;
    switch (request.method) {
        case ApiMethod::GET:
            if (request.body) {
                curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, body_size);
                curl.easy_setopt(h, CURLOPT_POSTFIELDS, body);
                curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");
            } else {
                curl.easy_setopt(h, CURLOPT_HTTPGET, 1L);
            }
            break;
        case ApiMethod::DELETE:
            curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE");
            if (request.body) {
                curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, body_size);
                curl.easy_setopt(h, CURLOPT_POSTFIELDS, body);
            }
            break;
        case ApiMethod::POST:
        case ApiMethod::PUT:
        case ApiMethod::PATCH:
            curl.easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, body_size);
            curl.easy_setopt(h, CURLOPT_POSTFIELDS, body);
            if (request.method != ApiMethod::POST) curl.easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_name(request.method));
            break;
    }

    InterruptCheck interrupt_check;
    CURLcode code = CURLE_OK;
    if (request.interrupt == nullptr) {
        code = curl.easy_perform(h);
    } else {
        interrupt_check.interrupt = request.interrupt;
        interrupt_check.caught_at_start = request.interrupt->caught();
        curl.easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl.easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
        curl.easy_setopt(h, CURLOPT_XFERINFODATA, &interrupt_check);
        try {
            code = perform_in_steps(curl, h);
        } catch (const Error& failure) {
            throw in_context(failure);
        }
    }
    if (interrupt_check.stopped) throw interrupted_error();
    if (exchange.refused_redirect) {
        std::string location = header_value(exchange.headers, "location");
        throw in_context(Error("the server answered " + std::to_string(exchange.status) + " with location " +
                                   (location.empty() ? std::string("(none)") : strip_url_credentials(location)) +
                                   ": a redirect after " + method_name(request.method) + " is not followed",
                               std::make_shared<RequestFailure>(RequestFailure::Kind::RefusedRedirect)));
    }
    if (code != CURLE_OK) {
        std::string text = error_buffer[0] != '\0' ? std::string(error_buffer) : curl.easy_strerror(code);
        auto kind = is_host_name_mismatch(code, text) ? RequestFailure::Kind::TlsHostName : RequestFailure::Kind::NoAnswer;
        Error failure(strip_url_credentials(text), std::make_shared<RequestFailure>(kind));
        // After the response head only the body was lost: no request context.
        if (exchange.head_done && is_body_failure(code)) throw failure;
        throw in_context(failure);
    }

    long status = 0;
    curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    ApiResponse response;
    response.status = static_cast<std::uint16_t>(status);
    response.headers = group_headers(std::move(exchange.headers));
    response.body = std::move(exchange.body);
    return response;
}

}  // namespace wm::api
