#pragma once
// Selectors of the test API and the object literal each is written as in a
// test script: { role: "button", name: "Save" }. Every text value is a JSON
// string literal (json::string_literal); absent fields and unset flags write
// nothing.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace wm::runner {

// An optional value held behind a pointer, for selectors nested in
// selectors. Copying copies the nested value: nothing is shared.
template <class T>
class Nested {
public:
    Nested() = default;
    Nested(T value) : value_(std::make_unique<T>(std::move(value))) {}
    Nested(const Nested& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    Nested(Nested&&) noexcept = default;
    Nested& operator=(const Nested& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    Nested& operator=(Nested&&) noexcept = default;
    ~Nested() = default;

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }

    bool operator==(const Nested& other) const {
        if (!value_ || !other.value_) return !value_ && !other.value_;
        return *value_ == *other.value_;
    }

private:
    std::unique_ptr<T> value_;
};

struct UiSelector;

struct RoleSelector {
    std::optional<std::string> role;
    std::optional<std::string> name;
    bool operator==(const RoleSelector&) const = default;
};
struct TextSelector {
    std::string text;
    bool operator==(const TextSelector&) const = default;
};
struct CssSelector {
    std::string css;
    bool operator==(const CssSelector&) const = default;
};
struct XPathSelector {
    std::string xpath;
    bool operator==(const XPathSelector&) const = default;
};
// A CSS selector matched across shadow roots.
struct PierceSelector {
    std::string pierce;
    bool operator==(const PierceSelector&) const = default;
};
struct DesktopSelector {
    std::optional<std::string> role;
    std::optional<std::string> name;
    std::optional<std::string> text;
    std::optional<std::string> automation_id;  // written as automationId
    std::optional<std::string> class_name;     // written as className
    std::optional<std::string> ocr;
    std::optional<std::string> window;
    Nested<DesktopSelector> within;
    bool exact = false;
    bool operator==(const DesktopSelector&) const = default;
};
// A selector narrowed to a frame or to the inside of another element; the
// base's entries are written flat, `within` as a nested literal.
struct ScopedSelector {
    Nested<UiSelector> base;
    std::optional<std::string> frame;
    Nested<UiSelector> within;
    bool exact = false;
    bool operator==(const ScopedSelector&) const;
};
struct ImageSelector {
    static constexpr double kDefaultThreshold = 0.9;
    std::string image;  // the name of one of the test's files
    double threshold = kDefaultThreshold;
    bool operator==(const ImageSelector&) const = default;
};

struct UiSelector {
    using Variant = std::variant<RoleSelector, TextSelector, CssSelector, XPathSelector, PierceSelector,
                                 DesktopSelector, ScopedSelector, ImageSelector>;
    Variant value;

    UiSelector() = default;
    UiSelector(RoleSelector s) : value(std::move(s)) {}
    UiSelector(TextSelector s) : value(std::move(s)) {}
    UiSelector(CssSelector s) : value(std::move(s)) {}
    UiSelector(XPathSelector s) : value(std::move(s)) {}
    UiSelector(PierceSelector s) : value(std::move(s)) {}
    UiSelector(DesktopSelector s) : value(std::move(s)) {}
    UiSelector(ScopedSelector s) : value(std::move(s)) {}
    UiSelector(ImageSelector s) : value(std::move(s)) {}

    // The entries of the literal ("key: value"), in order.
    std::vector<std::string> literal_fields() const;
    // "{ entry, entry }"; "{  }" for a selector without entries.
    std::string fmt_display() const;

    bool operator==(const UiSelector&) const = default;
};

inline bool ScopedSelector::operator==(const ScopedSelector& other) const {
    return base == other.base && frame == other.frame && within == other.within && exact == other.exact;
}

}  // namespace wm::runner
