#pragma once
// Expected<T>: the value of an operation that can fail, or the wm::Error that
// says why. This is the one error carrier below the command layer: callers add
// their context with wrap() ("reading x.toml" around the inner cause) and the
// command layer throws the error (or_throw) where it cannot go on.
//
// A component's own failure record (a plug-in failure, a parse failure, ...)
// is a payload of the error; any record with `Error to_error() const` may be
// returned where an Expected is, and stands for the error it makes.
//
//     Expected<Config> load(const Path& p) {
//         auto text = read_file(p);
//         if (!text) return std::move(text).error().wrap("reading " + p.string());
//         ...
//     }

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "wm/core/error.hpp"

namespace wm {

// A failure record that makes its own command error.
template <class F>
concept FailureRecord = requires(const F& failure) {
    { failure.to_error() } -> std::same_as<Error>;
};

template <class T>
class [[nodiscard]] Expected {
    static_assert(!std::is_same_v<T, Error>, "Expected<Error> is ambiguous");

public:
    using value_type = T;

    Expected(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : v_(std::in_place_index<1>, std::move(error)) {}
    template <class U>
        requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Error> &&
                 !std::is_same_v<std::remove_cvref_t<U>, Expected>)
    Expected(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) {}
    template <FailureRecord F>
        requires(!std::is_constructible_v<T, const F&>)
    Expected(const F& failure) : Expected(failure.to_error()) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }

    const Error& error() const& { return std::get<1>(v_); }
    Error&& error() && { return std::get<1>(std::move(v_)); }

    // The value, or the error thrown as the command error.
    T& or_throw() & {
        if (!ok()) throw error();
        return value();
    }
    T or_throw() && {
        if (!ok()) throw std::move(*this).error();
        return std::move(*this).value();
    }

    // This result with `outer` wrapped around its error; a value passes through.
    Expected wrap(std::string outer) && {
        if (ok()) return std::move(*this);
        return error().wrap(std::move(outer));
    }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Expected<void> {
public:
    using value_type = void;

    Expected() = default;
    Expected(Error error) : error_(std::make_shared<Error>(std::move(error))) {}
    template <FailureRecord F>
    Expected(const F& failure) : Expected(failure.to_error()) {}

    bool ok() const { return error_ == nullptr; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

    void or_throw() const {
        if (error_) throw *error_;
    }

    Expected wrap(std::string outer) && {
        if (ok()) return {};
        return error_->wrap(std::move(outer));
    }

private:
    std::shared_ptr<const Error> error_;
};

}  // namespace wm
