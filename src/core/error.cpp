#include "wm/core/error.hpp"

#include <ostream>

namespace wm {

ErrorPayload::~ErrorPayload() = default;

Error::Error(std::string message, ErrorKind kind)
    : message_(std::move(message)), kind_(kind), full_text_(message_) {}

Error::Error(std::string message, std::shared_ptr<const ErrorPayload> payload)
    : message_(std::move(message)), payload_(std::move(payload)), full_text_(message_) {}

Error::Error(std::string message, ErrorKind kind, std::shared_ptr<const ErrorPayload> payload)
    : message_(std::move(message)), kind_(kind), payload_(std::move(payload)), full_text_(message_) {}

Error Error::wrap(std::string outer) const {
    Error e(std::move(outer));
    e.cause_ = std::make_shared<const Error>(*this);
    e.full_text_ = e.message_ + ": " + full_text_;
    return e;
}

std::string Error::full_text() const { return full_text_; }

bool Error::is_usage_in_chain() const {
    for (const Error* e = this; e != nullptr; e = e->cause()) {
        if (e->kind() == ErrorKind::Usage) return true;
    }
    return false;
}

std::ostream& operator<<(std::ostream& out, const Error& error) { return out << error.full_text(); }

int exit_code_of_error(const Error& error) {
    if (error.is_usage_in_chain()) return kExitUsage;
    for (const Error* e = &error; e != nullptr; e = e->cause()) {
        if (e->payload() == nullptr) continue;
        if (auto status = e->payload()->http_status()) {
            return (*status == 409 || *status == 412 || *status == 422) ? kExitConflict : kExitFailure;
        }
    }
    return kExitFailure;
}

}  // namespace wm
