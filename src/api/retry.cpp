#include "wm/api/retry.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "ascii.hpp"
#include "wm/api/http_client.hpp"
#include "wm/core/error.hpp"

namespace wm::api {

namespace {

constexpr int kMaxFailedAttempts = 3;  // failures and 503 answers
constexpr int kMaxThrottledAttempts = 5;  // 429 answers


void fill_random(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::getrandom(out + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error("reading the system's random source failed");
        }
        done += static_cast<std::size_t>(n);
    }
}

void pause(Interrupt& interrupt, std::chrono::nanoseconds duration) {
    if (!interrupt.sleep_for(duration)) throw interrupted_error();
}

}  // namespace

bool is_retryable(const ApiRequest& request) {
    switch (request.method) {
        case ApiMethod::GET: return true;
        case ApiMethod::POST: {
            if (request.agent_target) return false;
            std::string_view path = request.path;
            return !path.starts_with("/api/v1/tokens") && !path.starts_with("/api/v1/enrollment-tokens");
        }
        default: return false;
    }
}

std::chrono::seconds retry_after_time(const ApiResponse& response) {
    const std::chrono::seconds fallback(1);
    auto value = response.header("retry-after");
    if (!value || value->empty()) return fallback;
    std::string_view text = *value;
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return fallback;
    std::uint64_t seconds = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return fallback;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (seconds > (UINT64_MAX - digit) / 10) return fallback;
        seconds = seconds * 10 + digit;
    }
    return std::chrono::seconds(seconds < 10 ? seconds : 10);
}

std::string new_idempotency_key() {
    std::array<std::uint8_t, 16> bytes{};
    fill_random(bytes.data(), bytes.size());
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[bytes[i] >> 4]);
        out.push_back(hex[bytes[i] & 15]);
    }
    return out;
}

ApiResponse send_with_retry(ApiClient& client, ApiRequest request, Interrupt& interrupt) {
    if (interrupt.watched()) request.interrupt = &interrupt;
    const bool retryable = is_retryable(request);
    if (retryable && request.method == ApiMethod::POST) {
        bool keyed = false;
        for (const auto& [name, value] : request.headers) keyed = keyed || detail::ascii_iequal(name, "idempotency-key");
        if (!keyed) request.headers.emplace_back("idempotency-key", new_idempotency_key());
    }

    for (int attempt = 1;; ++attempt) {
        ApiResponse response;
        try {
            response = client.send(request);
        } catch (const Error& failure) {
            if (!retryable || attempt >= kMaxFailedAttempts || is_interrupted(failure)) throw;
            // The server answered and the client refused the answer: asking
            // again gets the same answer.
            if (const auto* kind = failure.find_payload<RequestFailure>(); kind != nullptr && kind->answered()) throw;
            pause(interrupt, attempt == 1 ? std::chrono::milliseconds(500) : std::chrono::milliseconds(1000));
            continue;
        }
        if (response.status == 503 && retryable && attempt < kMaxFailedAttempts) {
            auto wait = retry_after_time(response);
            response = {};
            pause(interrupt, wait);
            continue;
        }
        if (response.status == 429 && attempt < kMaxThrottledAttempts) {
            auto wait = retry_after_time(response);
            response = {};
            pause(interrupt, wait);
            continue;
        }
        return response;
    }
}

}  // namespace wm::api
