#include "wm/spec/value_forms.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wm/spec/base64.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {
namespace {

const std::string kFileMessage = "a file is { text = \"\u2026\" } or { base64 = \"\u2026\" }";
const std::string kSecretMessage = "a secret is { secretRef = \"<Secret>\" } or { required = true }";
const std::string kParamMessage = "expected a string or { param = \"<name>\", format = \"\u2026{}\u2026\" }";

Json j(const char* text) { return Json::parse(text); }

TEST(FileValue, ReadsOneKeyTablesOnly) {
    auto text = read_value<FileValue>(j(R"({"text":""})"));
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, FileValue::text(""));
    EXPECT_EQ(*text->decode(), "");
    auto b64 = read_value<FileValue>(j(R"({"base64":"!!"})"));
    ASSERT_TRUE(b64.ok()) << "not decoded while reading";
    EXPECT_EQ(b64->form, FileValue::Form::Base64);
    EXPECT_EQ(to_json_value(*b64), j(R"({"base64":"!!"})"));

    for (const char* bad : {R"({"text":"a","base64":"YQ=="})", R"({"text":1})", R"({})", R"("a")", R"({"txt":"a"})",
                            R"(null)", R"([["text","a"]])"}) {
        auto r = read_value<FileValue>(j(bad));
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.error().message(), kFileMessage) << bad;
    }
}

TEST(FileValue, DecodesStrictBase64) {
    struct Case {
        std::string data;
        std::string bytes_or_error;
    };
    const std::vector<Case> cases = {
        {"YQ==\n", "a"},
        {" Y Q\t= =\r\n\f", "a"},
        {"aGVsbG8=", "hello"},
        {"", ""},
        {"YQ", "base64 does not decode: invalid length at 0"},
        {"YWJjZA=", "base64 does not decode: invalid length at 4"},
        {"YR==", "base64 does not decode: non-zero trailing bits at 1"},
        {"YWJ=", "base64 does not decode: non-zero trailing bits at 2"},
        {"Y\vQ=", "base64 does not decode: invalid symbol at 1"},
        {"YQ-_", "base64 does not decode: invalid symbol at 2"},
        {"Y===", "base64 does not decode: invalid padding length at 1"},
        {"====", "base64 does not decode: invalid padding length at 0"},
        {"Y=Q=", "base64 does not decode: invalid symbol at 1"},
        {"YQ==YQ==", "base64 does not decode: invalid padding at 2"},
    };
    for (const auto& c : cases) {
        auto r = FileValue::base64(c.data).decode();
        EXPECT_EQ(r.ok() ? *r : r.error(), c.bytes_or_error) << c.data;
    }
    const std::string all = [] {
        std::string s;
        for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
        return s;
    }();
    EXPECT_EQ(*decode_base64_strict(encode_base64(all)), all);
    EXPECT_EQ(*decode_base64_strict(encode_base64("ab")), "ab");
}

TEST(SecretValue, Forms) {
    auto ref = read_value<SecretValue>(j(R"({"secretRef":"db"})"));
    ASSERT_TRUE(ref.ok());
    EXPECT_EQ(ref->secret_ref, "db");
    auto req = read_value<SecretValue>(j(R"({"required":true})"));
    ASSERT_TRUE(req.ok());
    EXPECT_TRUE(req->is_required());
    EXPECT_EQ(to_json_value(*req), j(R"({"required":true})"));
    EXPECT_EQ(to_json_value(*ref), j(R"({"secretRef":"db"})"));
    for (const char* bad : {R"({"required":false})", R"({"secretRef":"db","required":true})", R"("db")",
                            R"({"secretRef":1})", R"({})"}) {
        auto r = read_value<SecretValue>(j(bad));
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.error().message(), kSecretMessage) << bad;
    }
}

TEST(ParamRef, ReadWriteAndResolve) {
    auto literal = read_value<ParamRef>(j(R"("plain")"));
    ASSERT_TRUE(literal.ok());
    EXPECT_TRUE(literal->is_literal());
    auto bare = read_value<ParamRef>(j(R"({"param":"x"})"));
    ASSERT_TRUE(bare.ok());
    EXPECT_EQ(to_json_value(*bare), j(R"({"param":"x"})"));
    for (const char* bad : {R"({"format":"{}"})", R"({})", R"({"param":"x","extra":1})", R"({"param":1})",
                            R"({"param":"x","format":2})", R"(1)", R"(true)", R"([])", R"(null)"}) {
        auto r = read_value<ParamRef>(j(bad));
        ASSERT_FALSE(r.ok()) << bad;
        EXPECT_EQ(r.error().message(), kParamMessage) << bad;
    }

    ParamValues values{{"x", "a"}, {"port", 8080}};
    struct Case {
        ParamRef ref;
        std::optional<std::string> resolved;
    };
    const std::vector<Case> cases = {
        {ParamRef::literal("lit"), "lit"},
        {ParamRef::param("x"), "a"},
        {ParamRef::param("x", "{}-{}"), "a-{}"},
        {ParamRef::param("x", "fixed"), "fixed"},
        {ParamRef::param("port", "{}"), std::nullopt},
        {ParamRef::param("missing"), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.ref.resolve(values), c.resolved);
}

TEST(Evidence, Forms) {
    EXPECT_EQ(*evidence_from_str("trace"), Evidence::Trace);
    EXPECT_EQ(evidence_from_str("Trace").error(),
              "evidence \"Trace\" is not \"off\", \"failure\", \"trace\" or \"always\"");
    EXPECT_EQ(evidence_from_str(" off").error(),
              "evidence \" off\" is not \"off\", \"failure\", \"trace\" or \"always\"");
    EXPECT_EQ(read_value<Evidence>(j("1")).error().message(),
              "evidence is \"off\", \"failure\", \"trace\" or \"always\"");
    EXPECT_EQ(*read_value<Evidence>(j(R"("always")")), Evidence::Always);
    EXPECT_EQ(to_json_value(Evidence::Off), "off");
}

TEST(SecretRefOfValue, OnlyTheExactShape) {
    EXPECT_EQ(secret_ref_of_value(j(R"({"secretRef":"a"})")), "a");
    EXPECT_EQ(secret_ref_of_value(j(R"({"secretRef":"a","note":"b"})")), std::nullopt);
    EXPECT_EQ(secret_ref_of_value(j(R"({"secretRef":1})")), std::nullopt);
    EXPECT_EQ(secret_ref_of_value(j(R"("a")")), std::nullopt);
}

}  // namespace
}  // namespace wm::spec
