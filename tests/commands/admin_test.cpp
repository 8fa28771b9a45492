// user, team and role-binding: the lookups each command sends, the bodies
// and paths, what is printed, and the mistakes that stop before the request
// that changes something.

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "wm/commands/role_binding.hpp"
#include "wm/commands/team.hpp"
#include "wm/commands/user.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

using api::ApiMethod;
using testing::body_of;
using testing::CommandHarness;
using testing::expect_sent;
using testing::Outcome;
using testing::Sent;

constexpr const char* kUuid = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

TEST(UserCommand, ListFetchesEveryPageAndPrintsTheRows) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"id": "u1", "kind": "local", "display_name": "Jane", "teams": ["ops", "dev"],
                                     "disabled": false}], "next_cursor": "c 2"})")
        .reply(200, R"({"items": [{"id": "u2", "subject": "bob\u001b[2J", "disabled": true}], "next_cursor": null})");
    Outcome r = h.run({"user", "list"});
    EXPECT_EQ(r.code, 0) << r.err;
    expect_sent(h, {{ApiMethod::GET, "/api/v1/users?limit=1000"}, {ApiMethod::GET, "/api/v1/users?limit=1000&cursor=c%202"}},
                "list");
    EXPECT_EQ(r.out,
              "ID  KIND   NAME  SUBJECT     EMAIL  TEAMS    DISABLED\n"
              "u1  local  Jane  -           -      ops,dev  no\n"
              "u2  -      -     bob\\x1b[2J  -      -        yes\n")
        << r.out;
}

TEST(UserCommand, AddAndTheEnableSwitch) {
    CommandHarness add;
    add.api->reply(201, R"({"id": "u1"})");
    Outcome r = add.run({"user", "add", "jdoe"});
    EXPECT_EQ(r.out, "added jdoe (u1)\n");
    expect_sent(add, {{ApiMethod::POST, "/api/v1/users", R"({"username":"jdoe"})"}}, "add");

    CommandHarness no_id;
    no_id.api->reply(201, "");
    EXPECT_EQ(no_id.run({"user", "add", "jdoe"}).out, "added jdoe (-)\n");

    // An e-mail address in capitals finds the member stored in lower case;
    // the line repeats the reference as typed.
    CommandHarness disable;
    disable.api->reply(200, R"({"items": [{"id": "u0", "email": "jdoe@example.co"},
                                          {"id": "u1", "email": "jdoe@example.com"}]})")
        .reply(200, R"({"id": "u1", "disabled": true})");
    r = disable.run({"user", "disable", "JDOE@EXAMPLE.COM"});
    EXPECT_EQ(r.out, "disabled JDOE@EXAMPLE.COM\n") << r.err;
    expect_sent(disable,
                {{ApiMethod::GET, "/api/v1/users?q=JDOE%40EXAMPLE.COM&limit=1000"},
                 {ApiMethod::PATCH, "/api/v1/users/u1", R"({"disabled":true})"}},
                "disable");

    // An id is used as typed; with -o json the PATCH reply is printed.
    CommandHarness enable;
    enable.api->reply(200, R"({"id": "x", "disabled": false})");
    r = enable.run({"user", "enable", kUuid, "-o", "json"});
    EXPECT_EQ(r.out, "{\n  \"disabled\": false,\n  \"id\": \"x\"\n}\n");
    expect_sent(enable, {{ApiMethod::PATCH, std::string("/api/v1/users/") + kUuid, R"({"disabled":false})"}},
                "enable");
}

TEST(UserCommand, AMemberLookupThatDoesNotDecideSendsNoPatch) {
    struct Case {
        const char* rows;
        const char* err;
    };
    const Case cases[] = {
        {R"([{"id": "u1", "email": "Jd"}, {"id": "u2", "display_name": "JD"}])",
         "error: jd matches several members; give the id\n"},
        {R"([{"id": "u1", "subject": "jdoe"}, {"id": "u2", "display_name": "jd2"}])", "error: no member jd\n"},
        {R"([{"subject": "jd"}])", "error: no member jd\n"},
        {R"([{"subject": "jd", "id": ""}])", "error: no member jd\n"},
        {R"([{"subject": "jd", "id": 5}])", "error: no member jd\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, std::string(R"({"items": )") + c.rows + "}");
        Outcome r = h.run({"user", "disable", "jd"});
        EXPECT_EQ(r.code, 1) << c.rows;
        EXPECT_EQ(r.err, c.err) << c.rows;
        EXPECT_EQ(r.out, "");
        expect_sent(h, {{ApiMethod::GET, "/api/v1/users?q=jd&limit=1000"}}, c.rows);
    }
    // A reference with spaces and "&" reaches the server form-encoded.
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"id": "u/1", "display_name": "A & B"}]})").reply(200, "{}");
    EXPECT_EQ(h.run({"user", "enable", "A & B"}).out, "enabled A & B\n");
    expect_sent(h,
                {{ApiMethod::GET, "/api/v1/users?q=A+%26+B&limit=1000"},
                 {ApiMethod::PATCH, "/api/v1/users/u%2F1", R"({"disabled":false})"}},
                "spaces");
}

TEST(TeamCommand, ShowResolvesTheSlugExactly) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"slug": "dev", "id": "t0"}], "next_cursor": "n"})")
        .reply(200, R"({"items": [{"slug": "ops", "display_name": "Ops", "id": "t1"}]})")
        .reply(200, R"({"slug": "ops", "display_name": "Operations", "source": "local", "id": "t1",
                        "members": [{"display_name": "Jane", "subject": "jdoe", "email": "j@x.io", "id": "u1"}]})");
    Outcome r = h.run({"team", "show", "ops"});
    EXPECT_EQ(r.code, 0) << r.err;
    expect_sent(h,
                {{ApiMethod::GET, "/api/v1/teams?limit=1000"},
                 {ApiMethod::GET, "/api/v1/teams?limit=1000&cursor=n"},
                 {ApiMethod::GET, "/api/v1/teams/t1"}},
                "show");
    EXPECT_EQ(r.out,
              "team:        ops\n"
              "name:        Operations\n"
              "source:      local\n"
              "external id: -\n"
              "id:          t1\n"
              "\n"
              "MEMBER  SUBJECT  EMAIL   ID\n"
              "Jane    jdoe     j@x.io  u1\n");

    CommandHarness empty;
    empty.api->reply(200, R"({"slug": "ops"})");
    r = empty.run({"team", "show", kUuid});
    EXPECT_TRUE(r.out.ends_with("id:          -\n\nMEMBER  SUBJECT  EMAIL  ID\n")) << r.out;
    EXPECT_EQ(empty.requests().size(), 1u);

    // Letter case counts and display names are not compared.
    for (const char* command : {"show", "update", "delete"}) {
        for (const char* reference : {"Ops", "Operations"}) {
            CommandHarness miss;
            miss.api->reply(200, R"({"items": [{"slug": "ops", "display_name": "Operations", "id": "t1"}]})");
            r = miss.run({"team", command, reference});
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, std::string("error: no team ") + reference + "\n");
            EXPECT_EQ(miss.requests().size(), 1u) << command;
        }
    }
}

TEST(TeamCommand, CreateAndUpdateBodies) {
    struct Case {
        std::vector<std::string> args;
        std::vector<Sent> sent;
        std::string out;
    };
    const std::string lookup = "/api/v1/teams?limit=1000";
    const Case cases[] = {
        {{"team", "create", "ops"},
         {{ApiMethod::POST, "/api/v1/teams", R"({"display_name":"ops","external_id":null,"slug":"ops"})"}},
         "created team ops\n"},
        {{"team", "create", "ops", "--display-name", "Ops", "--external-id", ""},
         {{ApiMethod::POST, "/api/v1/teams", R"({"display_name":"Ops","external_id":"","slug":"ops"})"}},
         "created team ops\n"},
        {{"team", "update", "ops"}, {{ApiMethod::GET, lookup}, {ApiMethod::PATCH, "/api/v1/teams/t1", "{}"}},
         "updated team ops\n"},
        {{"team", "update", "ops", "--external-id", ""},
         {{ApiMethod::GET, lookup}, {ApiMethod::PATCH, "/api/v1/teams/t1", R"({"external_id":null})"}},
         "updated team ops\n"},
        {{"team", "update", "ops", "--display-name", "", "--external-id", "g-1"},
         {{ApiMethod::GET, lookup},
          {ApiMethod::PATCH, "/api/v1/teams/t1", R"({"display_name":"","external_id":"g-1"})"}},
         "updated team ops\n"},
        {{"team", "delete", "ops"}, {{ApiMethod::GET, lookup}, {ApiMethod::DELETE, "/api/v1/teams/t1"}},
         "deleted team ops\n"},
        {{"team", "delete", "ops", "-o", "json"}, {{ApiMethod::GET, lookup}, {ApiMethod::DELETE, "/api/v1/teams/t1"}},
         "{\n  \"ok\": true\n}\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        if (c.args[1] != "create") h.api->reply(200, R"({"items": [{"slug": "ops", "id": "t1"}]})");
        h.api->reply(200, R"({"id": "t1", "deleted": true})");
        Outcome r = h.run(c.args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args[1];
        expect_sent(h, c.sent, c.args[1] + " " + c.args.back());
    }
}

TEST(TeamCommand, MembershipLooksUpTheTeamFirst) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"slug": "ops", "id": "t1"}]})")
        .reply(200, R"({"items": [{"subject": "jdoe", "id": "u1"}]})")
        .reply(204, "");
    Outcome r = h.run({"team", "member", "add", "ops", "jdoe"});
    EXPECT_EQ(r.out, "added jdoe to ops\n") << r.err;
    expect_sent(h,
                {{ApiMethod::GET, "/api/v1/teams?limit=1000"},
                 {ApiMethod::GET, "/api/v1/users?q=jdoe&limit=1000"},
                 {ApiMethod::PUT, "/api/v1/teams/t1/members/u1", "{}"}},
                "add");

    CommandHarness ids;
    ids.api->reply(200, "");
    const std::string team = "{01234567-89ab-cdef-0123-456789abcdef}";
    r = ids.run({"team", "member", "remove", team, kUuid, "-o", "json"});
    EXPECT_EQ(r.out, "{\n  \"ok\": true\n}\n");
    expect_sent(ids, {{ApiMethod::DELETE, "/api/v1/teams/%7B01234567-89ab-cdef-0123-456789abcdef%7D/members/" +
                                              std::string(kUuid)}},
                "remove");

    // No such team: the user is not looked up.
    CommandHarness missing;
    missing.api->reply(200, R"({"items": []})");
    r = missing.run({"team", "member", "add", "ops", "jdoe"});
    EXPECT_EQ(r.err, "error: no team ops\n");
    EXPECT_EQ(missing.requests().size(), 1u);

    // A server id that would climb out of the team's path is refused.
    CommandHarness climbing;
    climbing.api->reply(200, R"({"items": [{"slug": "ops", "id": ".."}]})");
    r = climbing.run({"team", "delete", "ops"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: the server's team id \"..\" cannot name a resource\n");
    EXPECT_EQ(climbing.requests().size(), 1u);
}

TEST(RoleBindingCommand, ListIsOneBareGet) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"id": "b1", "subject_kind": "team", "subject_id": "t1", "role": "viewer",
                                     "scope": {"tenant": true}, "expires_at": "2027-01-02T03:04:05.123+01:00",
                                     "expired": false, "review_due": "2026-12-31T00:00:00Z"}],
                          "next_cursor": "more"})");
    Outcome r = h.run({"role-binding", "list", "--due"});
    expect_sent(h, {{ApiMethod::GET, "/api/v1/role-bindings?due=true"}}, "list");
    EXPECT_EQ(r.out,
              "ID  SUBJECT  SUBJECT ID  ROLE    SCOPE       EXPIRES               EXPIRED  REVIEW DUE            "
              "REVIEWED\n"
              "b1  team     t1          viewer  tenant=yes  2027-01-02T02:04:05Z  no       2026-12-31T00:00:00Z  "
              "-\n")
        << r.out;

    CommandHarness plain;
    plain.api->reply(200, "[]");
    r = plain.run({"role-binding", "list"});
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;  // the header line alone
    expect_sent(plain, {{ApiMethod::GET, "/api/v1/role-bindings"}}, "plain list");
}

TEST(RoleBindingCommand, CreateBodies) {
    struct Case {
        std::vector<std::string> args;
        std::vector<Sent> sent;
    };
    const std::string post = "/api/v1/role-bindings";
    const Case cases[] = {
        {{"--team", "ops", "--role", "viewer", "--tenant"},
         {{ApiMethod::GET, "/api/v1/teams?limit=1000"},
          {ApiMethod::POST, post,
           R"({"expires_at":null,"review_due":null,"role":"viewer","scope":{"tenant":true},"subject_id":"t1","subject_kind":"team"})"}}},
        {{"--user", kUuid, "--role", "r", "--selector", "env=prod,tier in (web)"},
         {{ApiMethod::POST, post,
           R"({"expires_at":null,"review_due":null,"role":"r","scope":{"selector":{"matchExpressions":[{"key":"tier","operator":"In","values":["web"]}],"matchLabels":{"env":"prod"}}},"subject_id":")" +
               std::string(kUuid) + R"(","subject_kind":"user"})"}}},
        {{"--user", kUuid, "--role", "r", "--owner", "Ops Team", "--expires", "soon", "--review-due", "later"},
         {{ApiMethod::POST, post,
           R"({"expires_at":"soon","review_due":"later","role":"r","scope":{"owner":"Ops Team"},"subject_id":")" +
               std::string(kUuid) + R"(","subject_kind":"user"})"}}},
        {{"--user", kUuid, "--role", "r", "--selector", "env"},
         {{ApiMethod::POST, post,
           R"({"expires_at":null,"review_due":null,"role":"r","scope":{"selector":{"matchExpressions":[{"key":"env","operator":"Exists"}]}},"subject_id":")" +
               std::string(kUuid) + R"(","subject_kind":"user"})"}}},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        if (c.sent.size() == 2) h.api->reply(200, R"({"items": [{"slug": "ops", "id": "t1"}]})");
        h.api->reply(201, R"({"id": "b1"})");
        std::vector<std::string> args = {"role-binding", "create"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = h.run(args);
        EXPECT_EQ(r.out, "created role binding b1\n") << r.err;
        expect_sent(h, c.sent, c.args[1]);
    }
}

TEST(RoleBindingCommand, MistakesStopBeforeThePost) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;      // the start of standard error
        std::size_t lookups;  // requests sent before the mistake was found
    };
    const Case cases[] = {
        {{"--user", "a", "--team", "b", "--role", "r", "--tenant"}, 2,
         "error: the argument '--user <USER>' cannot be used with '--team <TEAM>'", 0},
        {{"--role", "r", "--tenant"}, 2, "error: the following required arguments were not provided:\n  user\n  team\n", 0},
        {{"--user", "a", "--role", "r", "--tenant", "--owner", "o"}, 2, "error: the argument '--tenant' cannot be used",
         0},
        {{"--user", "jd", "--role", "r"}, 1, "error: give one of --tenant, --owner TEAM or --selector S\n", 1},
        {{"--user", "jd", "--role", "r", "--selector", "env in (a"}, 2, "error: invalid selector: ", 1},
        {{"--team", "Ops", "--role", "r", "--tenant"}, 1, "error: no team Ops\n", 1},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, R"({"items": [{"subject": "jd", "slug": "ops", "id": "x1"}]})");
        std::vector<std::string> args = {"role-binding", "create"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
        EXPECT_EQ(h.requests().size(), c.lookups) << c.args.back();
    }
}

TEST(RoleBindingCommand, ReviewAndDelete) {
    struct Case {
        std::vector<std::string> args;
        Sent sent;
        std::string out;
    };
    const Case cases[] = {
        {{"review", "b 1", "--no-expiry"},
         {ApiMethod::POST, "/api/v1/role-bindings/b%201/review", R"({"expires_at":null,"review_due":null})"},
         "reviewed role binding b 1\n"},
        {{"review", "b1"}, {ApiMethod::POST, "/api/v1/role-bindings/b1/review", R"({"review_due":null})"},
         "reviewed role binding b1\n"},
        {{"review", "b1", "--next", "N", "--expires", "E"},
         {ApiMethod::POST, "/api/v1/role-bindings/b1/review", R"({"expires_at":"E","review_due":"N"})"},
         "reviewed role binding b1\n"},
        {{"delete", "b/1"}, {ApiMethod::DELETE, "/api/v1/role-bindings/b%2F1"}, "deleted role binding b/1\n"},
        {{"delete", "b1", "-o", "json"}, {ApiMethod::DELETE, "/api/v1/role-bindings/b1"}, "{\n  \"ok\": true\n}\n"},
    };
    for (const Case& c : cases) {
        CommandHarness h;
        h.api->reply(200, R"({"id": "b1", "gone": true})");
        std::vector<std::string> args = {"role-binding"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Outcome r = h.run(args);
        EXPECT_EQ(r.out, c.out) << r.err;
        expect_sent(h, {c.sent}, c.args[1]);
    }

    const std::vector<std::string> bad[] = {
        {"role-binding", "review", "b1", "--expires", "x", "--no-expiry"},
        {"role-binding", "delete", ".."},
        {"role-binding", "review", ""},
    };
    for (const auto& args : bad) {
        CommandHarness h;
        Outcome r = h.run(args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_TRUE(h.requests().empty());
    }
}

// The parse result of the top-level command of `args`.
cli::ArgMatches matches_of(std::vector<std::string> args) {
    cli::Command root = Cli::build_command();
    args.insert(args.begin(), "wendlectl");
    return Cli::from_arg_matches(cli::parse(root, args).or_throw()).command.matches;
}

TEST(AdminRecords, ReadTheSameArgumentsAsTheHandlers) {
    const auto disable = std::get<UserCommand::Disable>(
        UserCommand::from_arg_matches(matches_of({"user", "disable", "jd"})).command);
    EXPECT_EQ(disable.user, "jd");
    const auto update = std::get<TeamCommand::Update>(
        TeamCommand::from_arg_matches(matches_of({"team", "update", "ops", "--external-id", ""})).command);
    EXPECT_EQ(update.team, "ops");
    EXPECT_EQ(update.external_id, "");
    EXPECT_EQ(update.display_name, std::nullopt);
    const auto member = std::get<TeamMemberCommand>(
        TeamCommand::from_arg_matches(matches_of({"team", "member", "remove", "ops", "jd"})).command);
    EXPECT_EQ(std::get<TeamMemberCommand::Remove>(member.command).user, "jd");
    const auto create = std::get<RoleBindingCommand::Create>(
        RoleBindingCommand::from_arg_matches(
            matches_of({"role-binding", "create", "--team", "ops", "--role", "r", "--tenant"}))
            .command);
    EXPECT_EQ(create.team, "ops");
    EXPECT_EQ(create.user, std::nullopt);
    EXPECT_TRUE(create.tenant);
    const auto review = std::get<RoleBindingCommand::Review>(
        RoleBindingCommand::from_arg_matches(matches_of({"role-binding", "review", "b1", "--no-expiry"})).command);
    EXPECT_TRUE(review.no_expiry);
    EXPECT_EQ(review.next, std::nullopt);
    try {
        RoleBindingCommand::from_arg_matches(cli::ArgMatches{});
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "a subcommand is required but one was not provided");
    }
}

}  // namespace
}  // namespace wm::commands
