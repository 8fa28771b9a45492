#pragma once
// Result<T>: the value of a core parser or its failure message text.
// Core checks return the first problem as one lower-case message without a
// final period; callers add their own context.

#include <string>
#include <utility>
#include <variant>

namespace wm {

struct Failure {
    std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

// A value of type T or an error of type E, with the value accessors that
// Result and the error-carrying results of other layers share.
template <class T, class E>
class [[nodiscard]] ValueOr {
public:
    ValueOr(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    ValueOr(E error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

protected:
    const E& error_value() const& { return std::get<1>(v_); }
    E&& error_value() && { return std::get<1>(std::move(v_)); }

private:
    std::variant<T, E> v_;
};

template <class T>
class [[nodiscard]] Result : public ValueOr<T, Failure> {
public:
    using ValueOr<T, Failure>::ValueOr;

    const std::string& error() const { return this->error_value().message; }
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failed_(true), message_(std::move(failure.message)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return message_; }

private:
    bool failed_ = false;
    std::string message_;
};

}  // namespace wm
