#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../api/temp_dir.hpp"
#include "command_harness.hpp"
#include "wm/commands/secret.hpp"

namespace wm::commands {
namespace {

using api::ApiMethod;
using testing::body_of;
using testing::CommandHarness;
using testing::Outcome;

Json parse(std::string_view text) { return json::parse(text).value(); }

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(WM_COMMANDS_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SecretValue, StripTrailingNewlineRemovesOneLineEnd) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc\r\n", "abc"}, {"abc\n\n", "abc\n"}, {"abc\r", "abc\r"}, {"abc", "abc"},
        {"\n", ""},         {"a\r\n\r\n", "a\r\n"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(strip_trailing_newline(in), out) << in;
}

TEST(SecretSet, StandardInputLosesOneLineEndAndEmptyValuesSendNothing) {
    struct Case {
        std::string input;
        std::optional<std::string> sent;
    };
    const std::vector<Case> cases = {
        {"abc\r\n", "abc"}, {"abc\n\n", "abc\n"}, {"\n", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.stdin_text = c.input;
        h.api->reply(201, R"({"version": 4})");
        Outcome r = h.run({"secret", "set", "db"});
        if (!c.sent) {
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, "error: empty secret value\n");
            EXPECT_TRUE(h.requests().empty());
            continue;
        }
        EXPECT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(h.requests().size(), 1u);
        EXPECT_EQ(h.requests()[0].path, "/api/v1/secrets/db/versions");
        Json expected = Json::object();
        expected["comment"] = nullptr;
        expected["value"] = *c.sent;
        EXPECT_EQ(body_of(h.requests()[0]), expected);
        EXPECT_EQ(r.out, "db: version 4 written\n");
        EXPECT_TRUE(r.err.empty()) << "no prompt without a terminal";
    }
}

TEST(SecretSet, FromFileKeepsItsLineEndAndReadsFromTheWorkingDirectory) {
    api::testing::TempDir dir;
    std::ofstream(dir.path() / "value.txt") << "abc\n";
    CommandHarness h;
    h.cwd = dir.path();
    h.stdin_text = "not read";
    h.api->reply(201, R"({"version": 2})");
    Outcome r = h.run({"secret", "set", "db", "--from-file", "value.txt", "-m", ""});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(body_of(h.requests()[0]), parse(R"({"comment": "", "value": "abc\n"})"));

    CommandHarness missing;
    missing.cwd = dir.path();
    Outcome m = missing.run({"secret", "set", "db", "--from-file", "nope.txt"});
    EXPECT_EQ(m.code, 1);
    EXPECT_NE(m.err.find((dir.path() / "nope.txt").string() + ": "), std::string::npos) << m.err;
    EXPECT_TRUE(missing.requests().empty());

    std::ofstream(dir.path() / "bad.txt") << "\xff\xfe";
    CommandHarness bad;
    bad.cwd = dir.path();
    EXPECT_EQ(bad.run({"secret", "set", "db", "--from-file", "bad.txt"}).code, 1);
    EXPECT_TRUE(bad.requests().empty());
}

TEST(SecretSet, ChangeSetStagesWithOnePut) {
    CommandHarness h;
    h.stdin_text = "pw";
    h.api->reply(200, "{}");
    Outcome r = h.run({"secret", "set", "db", "--change-set", "12"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(h.requests().size(), 1u);
    EXPECT_EQ(h.requests()[0].method, ApiMethod::PUT);
    EXPECT_EQ(h.requests()[0].path, "/api/v1/change-sets/12/secrets/db");
    EXPECT_EQ(r.out, "db: value staged in 12; its merge writes it\n");
}

TEST(SecretSet, TheValueNeverReachesTheStreams) {
    const std::string value = "s3cr\"et-\u00e9";
    // A refusal that quotes the value back, decoded and raw.
    CommandHarness refused;
    refused.stdin_text = value + "\n";
    refused.api->reply(422, R"({"title": "Unprocessable", "detail": "value s3cr\"et-\u00e9 is too weak; body {\"value\":\"s3cr\\\"et-\u00e9\"}"})");
    Outcome r = refused.run({"secret", "set", "db"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("error: "), std::string::npos);
    EXPECT_NE(r.err.find("value (redacted) is too weak"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("s3cr"), std::string::npos) << r.err;

    // A reply that echoes it, in both modes.
    for (bool json_mode : {false, true}) {
        CommandHarness h;
        h.stdin_text = value;
        h.api->reply(201, R"({"version": 1, "value": "s3cr\"et-\u00e9", "nested": ["s3cr\"et-\u00e9"]})");
        std::vector<std::string> args = {"secret", "set", "db"};
        if (json_mode) args.insert(args.end(), {"-o", "json"});
        Outcome o = h.run(args);
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.out.find("s3cr"), std::string::npos) << o.out;
        EXPECT_EQ(o.err.find("s3cr"), std::string::npos) << o.err;
        if (json_mode) {
            EXPECT_EQ(parse(o.out)["nested"][0], "(redacted)");
        }
    }
}

TEST(SecretCommands, ListShowDisable) {
    CommandHarness plain;
    plain.api->reply(200, R"({"items": [], "next_cursor": "c2"})");
    EXPECT_EQ(plain.run({"secret", "list"}).code, 0);
    EXPECT_EQ(plain.requests().size(), 1u);
    EXPECT_EQ(plain.requests()[0].path, "/api/v1/secrets");

    CommandHarness both;
    both.api->reply(200, "{}");
    EXPECT_EQ(both.run({"secret", "list", "--owner", "team a", "--unset"}).code, 0);
    EXPECT_EQ(both.requests()[0].path, "/api/v1/secrets?owner=team+a&unset=true");

    CommandHarness show;
    show.api->reply(200, R"({"name": "db/pw", "owner": "platform", "min_assurance": "attested", "grant": ["web"],
        "current_version": 3, "referenced_by": {"spec_objects": ["layers/web.toml"], "agents": 12},
        "versions": [{"version": 3, "state": "current", "created_by": "ana", "created_at": "2026-03-01T10:00:00.123Z",
                      "comment": "rotate"},
                     {"version": 2, "state": "disabled", "created_by": "bo", "created_at": "2026-02-01T09:00:00Z"}]})");
    Outcome s = show.run({"secret", "show", "db/pw"});
    EXPECT_EQ(show.requests()[0].path, "/api/v1/secrets/db%2Fpw");
    EXPECT_EQ(s.out, fixture("secret_show.txt"));

    CommandHarness bare;
    bare.api->reply(200, R"({"name": "x"})");
    Outcome b = bare.run({"secret", "show", "x"});
    EXPECT_NE(b.out.find("\n\nVERSION  STATE  BY  AT  COMMENT\n"), std::string::npos) << b.out;

    for (bool json_mode : {false, true}) {
        CommandHarness h;
        h.api->reply(200, R"({"version": 9})");
        std::vector<std::string> args = {"secret", "disable", "db", "3"};
        if (json_mode) args.insert(args.end(), {"-o", "json"});
        Outcome d = h.run(args);
        EXPECT_EQ(h.requests()[0].path, "/api/v1/secrets/db/versions/3/disable");
        EXPECT_EQ(body_of(h.requests()[0]), Json::object());
        EXPECT_EQ(d.out, json_mode ? "{\n  \"version\": 9\n}\n" : "db: version 3 disabled\n");
    }
}

TEST(SecretCommands, DeliveriesFollowEveryPage) {
    for (bool json_mode : {false, true}) {
        CommandHarness h;
        h.api->reply(200, R"({"items": [{"ts": "t1", "version": 1, "host": "h1"}], "next_cursor": "c2"})")
            .reply(200, R"({"items": [{"ts": "t2", "version": 2, "host": "h2"}], "next_cursor": null})");
        std::vector<std::string> args = {"secret", "deliveries", "db"};
        if (json_mode) args.insert(args.end(), {"-o", "json"});
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, 0);
        ASSERT_EQ(h.requests().size(), 2u);
        if (json_mode) {
            Json out = parse(r.out);
            EXPECT_EQ(out["items"].size(), 2u);
            EXPECT_TRUE(out["next_cursor"].is_null());
        } else {
            EXPECT_EQ(r.out.rfind("TIME", 0), 0u);
            EXPECT_NE(r.out.find("h1"), std::string::npos);
            EXPECT_NE(r.out.find("h2"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace wm::commands
