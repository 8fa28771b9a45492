// Secret records: grant, assurance, constraints and source.

#include <gtest/gtest.h>

#include "record_test_support.hpp"
#include "wm/spec/secret_records.hpp"

namespace wm::spec {
namespace {

using namespace record_testing;

TEST(SecretRecord, ReadsEveryField) {
    auto secret = read_toml<Secret>(R"toml(
minAssurance = "high"
allowInUnreviewed = true
grant = { matchLabels = { role = "db" } }
constraints = { charset = "printable", maxLength = 0 }
source = { connection = "vault", path = "kv/db", key = "password" }
)toml");
    EXPECT_EQ(secret.min_assurance, Assurance::High);
    EXPECT_EQ(secret.grant.match_labels.at("role"), "db");
    EXPECT_EQ(secret.constraints, (SecretConstraints{Charset::Printable, 0u}));
    EXPECT_EQ(secret.source, (SecretSource{"vault", "kv/db", "password"}));
    EXPECT_TRUE(secret.allow_in_unreviewed);
    expect_round_trip(secret);
}

TEST(SecretRecord, DefaultsAndForms) {
    auto minimal = read_json<Secret>(R"({"grant":{}})");
    EXPECT_EQ(minimal.min_assurance, Assurance::Low);
    EXPECT_TRUE(minimal.grant.empty());
    EXPECT_FALSE(minimal.constraints || minimal.source || minimal.allow_in_unreviewed);
    EXPECT_EQ(written(minimal), R"({"grant":{},"minAssurance":"low"})");

    EXPECT_EQ(read_json<Secret>(R"(["high",{}])").min_assurance, Assurance::High);
    // An empty constraints table is present, with the default charset.
    EXPECT_EQ(read_json<Secret>(R"({"grant":{},"constraints":{}})").constraints, SecretConstraints{});
    EXPECT_EQ(read_json<SecretConstraints>("[]"), SecretConstraints{});
    EXPECT_EQ(read_json<SecretConstraints>(R"(["printable"])"), (SecretConstraints{Charset::Printable, {}}));
    EXPECT_EQ(written(SecretConstraints{}), R"({"charset":"any"})");
    EXPECT_FALSE(read_json<SecretSource>(R"({"connection":"c","path":"p"})").key);
}

TEST(SecretRecord, Failures) {
    const FailureCase cases[] = {
        {R"({"minAssurance":"high","allowInUnreviewed":true,"constraints":{},"source":null})",
         "missing field `grant`"},
        {R"([])", "invalid length 1, expected struct Secret with 5 elements"},
        {R"(["low"])", "invalid length 1, expected struct Secret with 5 elements"},
        {R"({"grant":{},"minAssurance":"High"})", "minAssurance: unknown variant `High`, expected `low` or `high`"},
        {R"({"grant":{},"constraints":{"charset":"ascii"}})",
         "constraints.charset: unknown variant `ascii`, expected `any` or `printable`"},
        {R"({"grant":{},"constraints":{"maxLength":-1}})",
         "constraints.maxLength: invalid value: integer `-1`, expected u32"},
        {R"({"grant":{},"constraints":{"maxLength":4294967296}})",
         "constraints.maxLength: invalid value: integer `4294967296`, expected u32"},
        {R"({"grant":{},"source":{"connection":"c"}})", "source: missing field `path`"},
        {R"({"grant":{},"source":["c"]})", "source: invalid length 1, expected struct SecretSource with 3 elements"},
        {R"({"grant":{},"source":[]})", "source: invalid length 0, expected struct SecretSource with 3 elements"},
        {R"({"grant":"role=db"})", "grant: selector must be a table"},
        {R"({"grant":{},"allowInUnreviewed":"true"})",
         R"(allowInUnreviewed: invalid type: string "true", expected a boolean)"},
        {R"({"grant":{},"value":"s3cret"})",
         "value: unknown field `value`, expected one of `minAssurance`, `grant`, `constraints`, `source`, "
         "`allowInUnreviewed`"},
    };
    expect_failures<Secret>(cases);
}

}  // namespace
}  // namespace wm::spec
