#pragma once
// The command error: a message, an optional cause and a kind.
//
// Commands throw wm::Error. Wrapping adds an outer message around an inner
// failure ("reading x.toml" around the system's text); the full text joins the
// chain with ": ". A usage error anywhere in the chain ends the program with
// exit code 2; a typed payload (the API error of the request layer) can be
// found anywhere in the chain too.

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace wm {

enum class ErrorKind { Plain, Usage };

// Typed data attached to an error by a lower layer (the API error, for one).
class ErrorPayload {
public:
    virtual ~ErrorPayload();
    // The HTTP status of a refused request, when this payload is one.
    virtual std::optional<std::uint16_t> http_status() const { return std::nullopt; }
};

class Error : public std::exception {
public:
    explicit Error(std::string message, ErrorKind kind = ErrorKind::Plain);
    Error(std::string message, std::shared_ptr<const ErrorPayload> payload);
    Error(std::string message, ErrorKind kind, std::shared_ptr<const ErrorPayload> payload);

    static Error plain(std::string message) { return Error(std::move(message)); }
    static Error usage(std::string message) { return Error(std::move(message), ErrorKind::Usage); }

    // A new plain error whose message is `outer` and whose cause is this error.
    Error wrap(std::string outer) const;

    const std::string& message() const { return message_; }
    ErrorKind kind() const { return kind_; }
    const Error* cause() const { return cause_.get(); }
    const ErrorPayload* payload() const { return payload_.get(); }

    // The message followed by ": " and each cause's message, outermost first.
    std::string full_text() const;
    const char* what() const noexcept override { return full_text_.c_str(); }

    bool is_usage_in_chain() const;

    // The first payload of type P in the chain, outermost first, or null.
    template <class P>
    const P* find_payload() const {
        for (const Error* e = this; e != nullptr; e = e->cause()) {
            if (auto* p = dynamic_cast<const P*>(e->payload())) return p;
        }
        return nullptr;
    }

private:
    std::string message_;
    ErrorKind kind_ = ErrorKind::Plain;
    std::shared_ptr<const Error> cause_;
    std::shared_ptr<const ErrorPayload> payload_;
    std::string full_text_;
};

// Writes the full text (for logs and test messages).
std::ostream& operator<<(std::ostream& out, const Error& error);

// Exit code of a command error: 2 when a usage error is in the chain, 3 when an
// API error with status 409, 412 or 422 is, 1 otherwise.
int exit_code_of_error(const Error& error);

// Exit codes that do not come from an error.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitConflict = 3;
inline constexpr int kExitTimeout = 7;

}  // namespace wm
