// The user, team and role-binding commands as whole processes against a
// loopback server: every request on the wire (method, path and query, body
// bytes, idempotency key), what is printed, and the mistakes that send
// nothing.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "loopback_run.hpp"
#include "raw_http_server.hpp"

namespace {

using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::testing::Outcome;
using wm::testing::run_wendlectl;
using wm::testing::target_of;

const std::string kUuid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
const std::string kUuid2 = "01234567-89ab-cdef-0123-456789abcdef";

// What the server answers, by "METHOD /path?query"; anything else is a 404.
const std::map<std::string, std::string> kReplies = {
    {"GET /api/v1/users?limit=1000", R"({"items": [{"id": "u1", "subject": "jdoe"}], "next_cursor": "c 2"})"},
    {"GET /api/v1/users?limit=1000&cursor=c%202", R"({"items": [{"id": "u2", "subject": "bob"}]})"},
    {"POST /api/v1/users", R"({"id": "u1", "username": "jdoe"})"},
    {"GET /api/v1/users?q=JDOE%40EXAMPLE.COM&limit=1000", R"({"items": [{"id": "u1", "email": "jdoe@example.com"}]})"},
    {"GET /api/v1/users?q=jdoe&limit=1000", R"({"items": [{"id": "u1", "subject": "jdoe"}]})"},
    {"PATCH /api/v1/users/u1", R"({"id": "u1", "disabled": true})"},
    {"PATCH /api/v1/users/" + kUuid, R"({"id": "u1", "disabled": false})"},
    {"GET /api/v1/teams?limit=1000", R"({"items": [{"id": "t1", "slug": "ops"}]})"},
    {"GET /api/v1/teams/t1", R"({"id": "t1", "slug": "ops", "members": []})"},
    {"POST /api/v1/teams", R"({"id": "t1", "slug": "ops"})"},
    {"PATCH /api/v1/teams/t1", R"({"id": "t1", "slug": "ops"})"},
    {"DELETE /api/v1/teams/t1", ""},
    {"PUT /api/v1/teams/t1/members/u1", ""},
    {"DELETE /api/v1/teams/" + kUuid2 + "/members/" + kUuid, ""},
    {"GET /api/v1/role-bindings?due=true", R"({"items": []})"},
    {"POST /api/v1/role-bindings", R"({"id": "b1"})"},
    {"POST /api/v1/role-bindings/b%201/review", R"({"id": "b 1"})"},
    {"DELETE /api/v1/role-bindings/b1", R"({"deleted": "b1"})"},
};

using Sent = wm::testing::WireRequest;

TEST(AdminProcess, EveryPathSendsItsRequests) {
    const std::string selector =
        R"({"matchExpressions":[{"key":"tier","operator":"In","values":["web"]}],"matchLabels":{"env":"prod"}})";
    struct Case {
        std::vector<std::string> args;
        std::vector<Sent> sent;
        std::string out;  // the start of standard output
    };
    const Case cases[] = {
        {{"user", "list"},
         {{"GET /api/v1/users?limit=1000"}, {"GET /api/v1/users?limit=1000&cursor=c%202"}},
         "ID  KIND  NAME  SUBJECT  EMAIL  TEAMS  DISABLED\nu1  -     -     jdoe     -      -      -\n"
         "u2  -     -     bob      -      -      -\n"},
        {{"user", "add", "jdoe"}, {{"POST /api/v1/users", R"({"username":"jdoe"})"}}, "added jdoe (u1)\n"},
        {{"user", "disable", "JDOE@EXAMPLE.COM"},
         {{"GET /api/v1/users?q=JDOE%40EXAMPLE.COM&limit=1000"}, {"PATCH /api/v1/users/u1", R"({"disabled":true})"}},
         "disabled JDOE@EXAMPLE.COM\n"},
        {{"user", "enable", kUuid}, {{"PATCH /api/v1/users/" + kUuid, R"({"disabled":false})"}},
         "enabled " + kUuid + "\n"},
        {{"team", "list"}, {{"GET /api/v1/teams?limit=1000"}}, "SLUG  NAME  SOURCE  EXTERNAL ID  ID\n"},
        {{"team", "show", "ops"}, {{"GET /api/v1/teams?limit=1000"}, {"GET /api/v1/teams/t1"}}, "team:        ops\n"},
        {{"team", "create", "ops"},
         {{"POST /api/v1/teams", R"({"display_name":"ops","external_id":null,"slug":"ops"})"}},
         "created team ops\n"},
        {{"team", "update", "ops", "--external-id", ""},
         {{"GET /api/v1/teams?limit=1000"}, {"PATCH /api/v1/teams/t1", R"({"external_id":null})"}},
         "updated team ops\n"},
        {{"team", "delete", "ops"}, {{"GET /api/v1/teams?limit=1000"}, {"DELETE /api/v1/teams/t1"}},
         "deleted team ops\n"},
        {{"team", "member", "add", "ops", "jdoe"},
         {{"GET /api/v1/teams?limit=1000"},
          {"GET /api/v1/users?q=jdoe&limit=1000"},
          {"PUT /api/v1/teams/t1/members/u1", "{}"}},
         "added jdoe to ops\n"},
        {{"team", "member", "remove", kUuid2, kUuid}, {{"DELETE /api/v1/teams/" + kUuid2 + "/members/" + kUuid}},
         "removed " + kUuid + " from " + kUuid2 + "\n"},
        {{"role-binding", "list", "--due"}, {{"GET /api/v1/role-bindings?due=true"}}, "ID  SUBJECT  SUBJECT ID"},
        {{"role-binding", "create", "--team", "ops", "--role", "viewer", "--tenant"},
         {{"GET /api/v1/teams?limit=1000"},
          {"POST /api/v1/role-bindings",
           R"({"expires_at":null,"review_due":null,"role":"viewer","scope":{"tenant":true},"subject_id":"t1","subject_kind":"team"})"}},
         "created role binding b1\n"},
        {{"role-binding", "create", "--user", kUuid, "--role", "r", "--selector", "env=prod,tier in (web)"},
         {{"POST /api/v1/role-bindings", R"({"expires_at":null,"review_due":null,"role":"r","scope":{"selector":)" +
                                             selector + R"(},"subject_id":")" + kUuid + R"(","subject_kind":"user"})"}},
         "created role binding b1\n"},
        {{"role-binding", "review", "b 1", "--no-expiry"},
         {{"POST /api/v1/role-bindings/b%201/review", R"({"expires_at":null,"review_due":null})"}},
         "reviewed role binding b 1\n"},
        {{"role-binding", "delete", "b1", "-o", "json"}, {{"DELETE /api/v1/role-bindings/b1"}}, "{\n  \"ok\": true\n}\n"},
    };
    for (const Case& c : cases) {
        const std::string line = c.args[0] + " " + c.args[1] + " " + c.args[2];
        RawHttpServer server = wm::testing::scripted_server(kReplies);
        Outcome r = run_wendlectl(server.url(), c.args);
        EXPECT_EQ(r.code, 0) << line << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << line;
        EXPECT_EQ(r.err, "") << line;
        wm::testing::expect_on_wire(server, c.sent, line);
    }
}

TEST(AdminProcess, MistakesAndBadRepliesSendNoChange) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string body;  // every answer of the server
        int code;
        std::string err;        // the start of standard error
        std::size_t requests;   // all of them GETs
    };
    const Case cases[] = {
        {{"role-binding", "create", "--user", "a", "--team", "b", "--role", "r", "--tenant"}, 200, "{}", 2,
         "error: the argument '--user <USER>' cannot be used with '--team <TEAM>'", 0},
        {{"role-binding", "review", "b1", "--expires", "x", "--no-expiry"}, 200, "{}", 2,
         "error: the argument '--expires <EXPIRES>' cannot be used with '--no-expiry'", 0},
        {{"role-binding", "create", "--user", "jd", "--role", "r"}, 200, R"({"items": [{"id": "u1", "subject": "jd"}]})",
         1, "error: give one of --tenant, --owner TEAM or --selector S\n", 1},
        {{"user", "disable", "jd"}, 200, R"({"items": [{"id": "u1", "subject": "jd"}, {"id": "u2", "email": "JD"}]})", 1,
         "error: jd matches several members; give the id\n", 1},
        {{"user", "disable", "jd"}, 200, R"({"items": [{"id": "u1", "subject": "jdoe"}]})", 1, "error: no member jd\n",
         1},
        {{"team", "show", "Ops"}, 200, R"({"items": [{"id": "t1", "slug": "ops"}]})", 1, "error: no team Ops\n", 1},
        // A proxy's page, a cut reply, a failure page: nothing is changed.
        {{"team", "delete", "ops"}, 200, "<html><body>Sign in</body></html>", 1, "error: page 1 of /api/v1/teams", 1},
        {{"team", "delete", "ops"}, 200, R"({"items": [{"id": "t1", "slug": "o)", 1, "error: page 1 of /api/v1/teams", 1},
        {{"user", "enable", "jd"}, 500, "<html>\n<h1>Internal\u001b[2J</h1>\n</html>", 1,
         "error: 500 <html>\\n<h1>Internal\\x1b[2J</h1>\\n</html>\n", 1},
        {{"team", "member", "add", "ops", "jd"}, 422, R"({"title": "Unprocessable", "detail": "bad"})", 3, "error: ", 1},
    };
    for (const Case& c : cases) {
        RawHttpServer server([&](const RawRequest&) { return RawHttpServer::reply(c.status, c.body); });
        Outcome r = run_wendlectl(server.url(), c.args);
        EXPECT_EQ(r.code, c.code) << c.args[1] << "\n" << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.body;
        const std::vector<RawRequest> requests = server.requests();
        EXPECT_EQ(requests.size(), c.requests) << c.args[1] << " " << c.body;
        for (const RawRequest& request : requests) EXPECT_TRUE(target_of(request).starts_with("GET ")) << c.body;
    }
}

}  // namespace
