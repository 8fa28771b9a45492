// targets and inventory: the reading requests, the pushes of a file (content
// type, body bytes, answer and exit code) and the mistakes that send nothing.

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "temp_dir.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

using api::ApiMethod;
using api::testing::header_of;
using api::testing::TempDir;
using testing::CommandHarness;
using testing::Outcome;

TEST(TargetsCommand, ReadingSubcommandsSendOneGet) {
    struct Case {
        std::vector<std::string> args;
        std::string path;
    };
    const Case cases[] = {
        {{"targets", "list"}, "/api/v1/targets"},
        {{"targets", "show", "web"}, "/api/v1/targets/web"},
        {{"targets", "show", "web", "--q", "eu west"}, "/api/v1/targets/web?q=eu%20west"},
        {{"targets", "show", "web", "--q", ""}, "/api/v1/targets/web?q="},
        {{"targets", "show", "web", "--q", "a+b&c=d"}, "/api/v1/targets/web?q=a%2Bb%26c%3Dd"},
        {{"targets", "show", "web", "--version", "3", "--q", "eu"}, "/api/v1/targets/web/versions/3"},
        {{"targets", "show", "web", "--version", "-1"}, "/api/v1/targets/web/versions/-1"},
        {{"targets", "show", "a b/c+d", "--version=2147483647"}, "/api/v1/targets/a%20b%2Fc%2Bd/versions/2147483647"},
        {{"targets", "versions", "web"}, "/api/v1/targets/web/versions"},
        {{"targets", "diff", "web", "5"}, "/api/v1/targets/web/versions/5/diff"},
        {{"targets", "diff", "web", "5", "--against", "2"}, "/api/v1/targets/web/versions/5/diff?against=2"},
        {{"targets", "diff", "web", "-2", "--against", "-3"}, "/api/v1/targets/web/versions/-2/diff?against=-3"},
        {{"targets", "runs", "web"}, "/api/v1/targets/web/runs"},
        {{"inventory", "records", "main"}, "/api/v1/connections/main/records"},
        {{"inventory", "records", "main", "--missing"}, "/api/v1/connections/main/records?missing=true"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, "{}");
        Outcome r = h.run(c.args);
        EXPECT_EQ(r.code, 0) << c.path << "\n" << r.err;
        ASSERT_EQ(h.requests().size(), 1u) << c.path;
        EXPECT_EQ(h.requests()[0].method, ApiMethod::GET);
        EXPECT_EQ(h.requests()[0].path, c.path);
    }
}

TEST(TargetsCommand, ShowOfOneVersionPrintsItsHeader) {
    CommandHarness h;
    h.api->reply(200, R"({"version": 3, "count": 1, "created_at": "2026-01-02T03:04:05.5Z",
                          "targets": [{"key": "k1", "address": "10.0.0.1:161", "attrs": {"site": "ams"}}]})");
    Outcome r = h.run({"targets", "show", "web", "--version", "3"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "version: 3\n"
              "targets: 1\n"
              "created: 2026-01-02T03:04:05.5Z\n"
              "\n"
              "KEY  ADDRESS       NAME  SITE\n"
              "k1   10.0.0.1:161  -     ams\n");
}

TEST(TargetsCommand, ArgumentMistakesAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"targets"},
        {"targets", "diff", "web"},
        {"targets", "diff", "web", "x"},
        {"targets", "diff", "web", "2147483648"},
        {"targets", "show", "web", "--version", "1.5"},
        {"targets", "show", "web", "-q", "x"},
        {"targets", "show", ".."},
        {"targets", "push", "", "t.csv"},
        {"inventory", "records", "."},
    };
    for (const auto& args : cases) {
        CommandHarness h;
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, 2) << args.back() << "\n" << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(h.requests().empty());
    }
}

TEST(Push, SendsTheFileUnchangedWithTheTypeOfItsExtension) {
    TempDir dir;
    const std::string csv = "key,host\r\nk1,web-1\r\n\"k,2\",db \u00e9\n";
    struct Case {
        std::vector<std::string> args;
        std::string file, path, type;
    };
    const Case cases[] = {
        {{"inventory", "push", "main", "hosts.Csv"}, "hosts.Csv", "/api/v1/connections/main/push", "text/csv"},
        {{"inventory", "push", "my conn", "hosts.CSV"}, "hosts.CSV", "/api/v1/connections/my%20conn/push", "text/csv"},
        {{"inventory", "push", "main", "h.json", "--dry-run"}, "h.json", "/api/v1/connections/main/push?dry_run=true",
         "application/json"},
        {{"targets", "push", "a+b", "t.csv"}, "t.csv", "/api/v1/targets/a%2Bb/push", "text/csv"},
        {{"targets", "push", "edge", "hosts.txt"}, "hosts.txt", "/api/v1/targets/edge/push", "application/json"},
        {{"targets", "push", "edge", "hosts", "--dry-run"}, "hosts", "/api/v1/targets/edge/push?dry_run=true",
         "application/json"},
        {{"targets", "push", "edge", "sub/.csv"}, "sub/.csv", "/api/v1/targets/edge/push", "application/json"},
    };
    for (const Case& c : cases) {
        dir.write(c.file, csv);
        CommandHarness h;
        h.cwd = dir.path();
        h.api->reply(200, R"({"id": "r1", "state": "applied"})");
        Outcome r = h.run(c.args);
        EXPECT_EQ(r.code, 0) << c.path << "\n" << r.err;
        ASSERT_EQ(h.requests().size(), 1u);
        const api::ApiRequest& sent = h.requests()[0];
        EXPECT_EQ(sent.method, ApiMethod::POST);
        EXPECT_EQ(sent.path, c.path);
        EXPECT_EQ(header_of(sent, "content-type"), c.type) << c.file;
        EXPECT_EQ(sent.body, csv);
    }
}

TEST(Push, ExitCodeFollowsTheHeldRunAndTheDryRunsExceededList) {
    TempDir dir;
    dir.write("t.csv", "");
    struct Case {
        bool dry_run;
        std::string reply;
        int code;
    };
    const Case cases[] = {
        {false, R"({"id": "r1", "state": "held", "exceeded": ["hosts_changed"]})", 3},
        {false, R"({"id": "r1", "state": "HELD"})", 0},
        {false, R"({"id": "r1"})", 0},
        {false, "", 0},  // an empty answer is null
        {true, R"({"effect": {"records": 1}, "exceeded": ["hosts_changed"], "approver": "ops"})", 3},
        {true, R"({"effect": {"records": 1}, "exceeded": []})", 0},
        {true, R"({"effect": {"records": 1}, "exceeded": "hosts_changed"})", 0},
        {true, R"({"state": "held"})", 0},
    };
    for (const char* family : {"inventory", "targets"}) {
        for (const Case& c : cases) {
            for (const char* output : {"table", "json"}) {
                CommandHarness h;
                h.cwd = dir.path();
                h.api->reply(200, c.reply);
                std::vector<std::string> args = {"-o", output, family, "push", "main", "t.csv"};
                if (c.dry_run) args.push_back("--dry-run");
                Outcome r = h.run(args);
                EXPECT_EQ(r.code, c.code) << family << " " << c.reply << "\n" << r.err;
                EXPECT_EQ(r.err, "");
                const bool held_line = r.out.find("would be held: exceeds hosts_changed (decided by ops)\n") !=
                                       std::string::npos;
                EXPECT_EQ(held_line, c.dry_run && c.code == 3 && std::string(output) == "table") << c.reply;
                if (std::string(output) == "json") {
                    EXPECT_EQ(json::parse(r.out).value(), c.reply.empty() ? Json() : json::parse(c.reply).value());
                }
            }
        }
    }
    // The run summary of an empty answer is "-" on every line.
    CommandHarness h;
    h.cwd = dir.path();
    h.api->reply(201, "");
    Outcome r = h.run({"targets", "push", "main", "t.csv"});
    EXPECT_TRUE(r.out.starts_with("run:      -\nstate:    -\n")) << r.out;
}

TEST(Push, AnAnswerThatIsNotJsonFailsAfterTheRequest) {
    TempDir dir;
    dir.write("t.csv", "k\n");
    for (const char* body : {"<html>sign in</html>", "{\"id\": \"r1\"", "{} x"}) {
        CommandHarness h;
        h.cwd = dir.path();
        h.api->reply(200, body);
        Outcome r = h.run({"targets", "push", "edge", "t.csv"});
        EXPECT_EQ(r.code, 1) << body;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("error: reading the push answer: ", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find("sign in"), std::string::npos) << r.err;
    }
}

TEST(Push, AFileThatCannotBeReadSendsNothing) {
    TempDir dir;
    dir.write("latin1.csv", "k,caf\xe9\n");
    struct Case {
        std::string file, err;
    };
    const Case cases[] = {
        {"missing.csv", (dir / "missing.csv").string() + ": No such file or directory (os error 2)"},
        {"latin1.csv", (dir / "latin1.csv").string() + ": stream did not contain valid UTF-8"},
    };
    for (const Case& c : cases) {
        for (const char* family : {"inventory", "targets"}) {
            CommandHarness h;
            h.cwd = dir.path();
            Outcome r = h.run({family, "push", "main", c.file});
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, "error: " + c.err + "\n");
            EXPECT_TRUE(h.requests().empty());
        }
    }
}

}  // namespace
}  // namespace wm::commands
