#pragma once
// Helpers of the typed-record tests: inputs written as JSON (compact, and able
// to hold null and arrays at the root) or as TOML (as documents are written),
// the failure text of a read, and the write-then-read check.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "wm/core/json.hpp"
#include "wm/spec/reader.hpp"
#include "wm/spec/toml_value.hpp"

namespace wm::spec::record_testing {

inline Json json_value(std::string_view text) {
    auto value = json::parse(text);
    if (!value) {
        ADD_FAILURE() << "bad test JSON: " << value.error() << "\n" << text;
        return Json();
    }
    return std::move(*value);
}

inline Json toml_value(std::string_view text) {
    auto value = read_spec_toml(text);
    if (!value) {
        ADD_FAILURE() << "bad test TOML: " << value.error().message() << "\n" << text;
        return Json::object();
    }
    return std::move(value).value();
}

// Reads a TOML text as T; a failure fails the test.
template <class T>
T read_toml(std::string_view text) {
    auto record = read_value<T>(toml_value(text));
    if (!record) {
        ADD_FAILURE() << record.error();
        return T{};
    }
    return std::move(*record);
}

// Reads a JSON text as T; a failure fails the test.
template <class T>
T read_json(std::string_view text) {
    auto record = read_value<T>(json_value(text));
    if (!record) {
        ADD_FAILURE() << record.error() << "\n" << text;
        return T{};
    }
    return std::move(*record);
}

// The failure text of reading the JSON text as T, or "ok".
template <class T>
std::string read_failure(std::string_view text) {
    auto record = read_value<T>(json_value(text));
    return record ? std::string("ok") : record.error().message();
}

struct FailureCase {
    const char* input;  // JSON
    const char* error;  // the whole failure text, path included
};

template <class T>
void expect_failures(std::span<const FailureCase> cases) {
    for (const auto& c : cases) EXPECT_EQ(read_failure<T>(c.input), c.error) << "input: " << c.input;
}

// The record written back and read again is the same record.
template <class T>
void expect_round_trip(const T& record) {
    Json written = to_json_value(record);
    auto again = read_value<T>(written);
    ASSERT_TRUE(again) << again.error() << "\n" << json::to_compact(written);
    EXPECT_TRUE(*again == record) << json::to_compact(written);
}

// The compact text of the record's written form.
template <class T>
std::string written(const T& record) {
    return json::to_compact(to_json_value(record));
}

}  // namespace wm::spec::record_testing
