// trust-anchor, zone, audit, assistant, tenant and platform: what each
// command sends, what it prints, and the mistakes that stop before a request.

#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "temp_dir.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

using api::ApiMethod;
using api::testing::TempDir;
using api::testing::header_of;
using testing::CommandHarness;
using testing::expect_sent;
using testing::Outcome;
using testing::Sent;

TEST(TrustAnchorCommand, CreateSendsTheFileWholeAndDeleteResolvesTheName) {
    TempDir dir;
    const std::string pem =
        "# corp roots\n-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"
        "second:\n-----BEGIN CERTIFICATE-----\nMIIC\n-----END CERTIFICATE-----\n";
    dir.write("ca.pem", pem);
    CommandHarness create;
    create.cwd = dir.path();
    create.api->reply(201, R"({"id": "ta1", "name": "CORP"})");
    Outcome r = create.run({"trust-anchor", "create", "corp", "--ca-cert", "ca.pem"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "created trust anchor corp (ta1)\n");
    Json body = Json::object();
    body["ca_pem"] = pem;
    body["crl_url"] = nullptr;
    body["host_mapping"] = nullptr;
    body["name"] = "corp";
    expect_sent(create, {{ApiMethod::POST, "/api/v1/trust-anchors", json::to_compact(body)}}, "create");

    CommandHarness del;
    del.api->reply(200, R"({"items": [{"id": "ta0", "name": "corporate"}, {"id": "ta 1", "name": "corp"}]})")
        .reply(204, "");
    r = del.run({"trust-anchor", "delete", "corp"});
    EXPECT_EQ(r.out, "deleted trust anchor ta 1\n") << r.err;
    expect_sent(del, {{ApiMethod::GET, "/api/v1/trust-anchors"}, {ApiMethod::DELETE, "/api/v1/trust-anchors/ta%201"}},
                "delete");
}

TEST(TrustAnchorCommand, AFileThatIsNoCaBundleSendsNothing) {
    TempDir dir;
    dir.write("key.pem", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"
                         "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n-----END RSA PRIVATE KEY-----\n");
    dir.write("bin.pem", std::string("\xff\xfe\x00", 3));
    const struct {
        std::string file, err;
    } cases[] = {
        {"key.pem", (dir / "key.pem").string() + ": holds a private key; give the CA certificate"},
        {"bin.pem", (dir / "bin.pem").string() + ": stream did not contain valid UTF-8"},
        {"none.pem", (dir / "none.pem").string() + ": "},
    };
    for (const auto& c : cases) {
        CommandHarness h;
        h.cwd = dir.path();
        Outcome r = h.run({"trust-anchor", "create", "corp", "--ca-cert", c.file});
        EXPECT_EQ(r.code, 1) << c.file;
        EXPECT_TRUE(h.requests().empty()) << c.file;
        EXPECT_NE(r.err.find("error: " + c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("MIIE"), std::string::npos) << r.err;
    }
}

TEST(ZoneCommand, CreateParsesLabelsAndDeleteResolvesTheCidr) {
    CommandHarness create;
    create.api->reply(201, R"({"id": "z1", "cidr": "10.0.0.0/8"})");
    Outcome r = create.run({"zone", "create", "10.0.0.0/8", "site=ams", "site=fra", "owner="});
    EXPECT_EQ(r.out, "created zone 10.0.0.0/8 (z1)\n") << r.err;
    expect_sent(create,
                {{ApiMethod::POST, "/api/v1/network-zones", R"({"cidr":"10.0.0.0/8","labels":{"owner":"","site":"fra"}})"}},
                "create");

    CommandHarness bare;
    bare.api->reply(201, "");
    EXPECT_EQ(bare.run({"zone", "create", "not a cidr"}).out, "created zone - (-)\n");
    expect_sent(bare, {{ApiMethod::POST, "/api/v1/network-zones", R"({"cidr":"not a cidr","labels":{}})"}}, "bare");

    for (const char* label : {"=x", "word"}) {
        CommandHarness bad;
        r = bad.run({"zone", "create", "10.0.0.0/8", "a=b", label});
        EXPECT_EQ(r.code, 2) << label;
        EXPECT_NE(r.err.find(std::string("expected KEY=VALUE, got ") ), std::string::npos) << r.err;
        EXPECT_TRUE(bad.requests().empty());
    }

    CommandHarness del;
    del.api->reply(200, R"({"items": [{"id": "z0", "cidr": "10.0.0.0/08"}, {"id": "z1", "cidr": "10.0.0.0/8"}]})")
        .reply(204, "");
    r = del.run({"-o", "json", "zone", "delete", "10.0.0.0/8"});
    EXPECT_EQ(r.code, 0) << r.err;
    expect_sent(del, {{ApiMethod::GET, "/api/v1/network-zones"}, {ApiMethod::DELETE, "/api/v1/network-zones/z1"}},
                "delete");
    EXPECT_EQ(json::parse(r.out).value(), json::parse(R"({"ok": true})").value());
}

TEST(AuditCommand, EventsQueryInFixedOrderOverEveryPage) {
    CommandHarness h;
    h.api->reply(200, R"({"items": [{"seq": 1, "ts": "t1", "actor_id": "u1", "action": "login",
                                     "object_kind": "a", "object_id": "b/c", "details": {"ip": "1.2.3.4"}}],
                          "next_cursor": "n"})")
        .reply(200, R"({"items": [{"seq": 2, "details": "\u001b]0;x\u0007"}], "next_cursor": null})");
    Outcome r = h.run({"audit", "events", "--object", "a/b/c", "--actor", "u1", "--since", "2024-05-01T00:00:00+02:00",
                       "--action", "login"});
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string first =
        "/api/v1/audit/events?object_kind=a&object_id=b%2Fc&actor_id=u1&since=2024-05-01T00%3A00%3A00%2B02%3A00"
        "&action=login&limit=1000";
    expect_sent(h, {{ApiMethod::GET, first}, {ApiMethod::GET, first + "&cursor=n"}}, "events");
    EXPECT_EQ(r.out,
              "SEQ  TIME  ACTOR  ACTION  OBJECT  ID   DETAILS\n"
              "1    t1    u1     login   a       b/c  ip=1.2.3.4\n"
              "2    -     -      -       -       -    \\x1b]0;x\\x07\n")
        << r.out;

    CommandHarness empty;
    empty.api->reply(200, R"({"items": []})");
    empty.run({"audit", "events", "--object", "/", "--actor", ""});
    expect_sent(empty, {{ApiMethod::GET, "/api/v1/audit/events?object_kind=&object_id=&actor_id=&limit=1000"}},
                "empty");

    CommandHarness bad;
    r = bad.run({"audit", "events", "--object", "host"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "error: --object is KIND/ID\n");
    EXPECT_TRUE(bad.requests().empty());
}

TEST(AuditCommand, SinksAreSentAsReadAndNamedEncoded) {
    TempDir dir;
    dir.write("s.json", R"({"kind": "s3", "credential": {"secret": "k"}})");
    dir.write("broken.json", R"({"credential": "hunter2",)");
    const std::string sink = R"({"credential":{"secret":"k"},"kind":"s3"})";
    const struct {
        std::vector<std::string> args;
        Sent sent;
        std::string reply, out;
    } cases[] = {
        {{"audit", "sink", "list"}, {ApiMethod::GET, "/api/v1/audit/sinks"},
         R"({"items": [{"id": "k1", "kind": "s3", "cursor_seq": 7, "lag": 0}]})",
         "ID  KIND  CONFIG  CURSOR  LAG  LAST ERROR\nk1  s3    -       7       0    -\n"},
        {{"audit", "sink", "create", "s.json"}, {ApiMethod::POST, "/api/v1/audit/sinks", sink}, R"({"id": "k2"})",
         "created audit sink k2\n"},
        {{"audit", "sink", "update", "s 1", "s.json"}, {ApiMethod::PATCH, "/api/v1/audit/sinks/s%201", sink}, "{}",
         "updated audit sink s 1\n"},
        {{"audit", "sink", "delete", "s/1"}, {ApiMethod::DELETE, "/api/v1/audit/sinks/s%2F1"}, "",
         "deleted audit sink s/1\n"},
    };
    for (const auto& c : cases) {
        CommandHarness h;
        h.cwd = dir.path();
        h.api->reply(200, c.reply);
        Outcome r = h.run(c.args);
        EXPECT_EQ(r.code, 0) << c.args[2] << r.err;
        EXPECT_EQ(r.out, c.out);
        expect_sent(h, {c.sent}, c.args[2]);
    }

    for (const char* file : {"missing.json", "broken.json"}) {
        CommandHarness h;
        h.cwd = dir.path();
        Outcome r = h.run({"audit", "sink", "update", "k1", file});
        EXPECT_EQ(r.code, 1) << file;
        EXPECT_NE(r.err.find((dir / file).string() + ": "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("hunter2"), std::string::npos) << r.err;
        EXPECT_TRUE(h.requests().empty());
    }
}

TEST(AssistantCommand, SetSendsTheEntityTagBackAndCountsTheAnswer) {
    TempDir dir;
    dir.write("p.json", R"([{"name": "a"}, {"name": "b"}])");
    dir.write("o.json", R"({"models": []})");
    CommandHarness h;
    h.cwd = dir.path();
    h.api->reply(200, R"({"items": []})", {{"ETag", "W/\"7\""}})
        .reply(200, R"({"items": [{"name": "a"}, {"name": "b"}]})");
    Outcome r = h.run({"assistant", "providers", "set", "p.json"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "set 2 provider(s)\n");
    expect_sent(h,
                {{ApiMethod::GET, "/api/v1/assistant/providers"},
                 {ApiMethod::PUT, "/api/v1/assistant/providers", R"({"items":[{"name":"a"},{"name":"b"}]})"}},
                "set");
    EXPECT_EQ(header_of(h.requests()[1], "if-match"), "W/\"7\"");

    // No tag, no precondition; an answer that is not JSON counts nothing.
    for (const char* answer : {"", "<html>ok</html>", "{\"items\": [1]} trailing"}) {
        CommandHarness plain;
        plain.cwd = dir.path();
        plain.api->reply(200, "{}").reply(200, answer);
        r = plain.run({"assistant", "providers", "set", "o.json"});
        EXPECT_EQ(r.out, "set 0 provider(s)\n") << answer;
        ASSERT_EQ(plain.requests().size(), 2u);
        EXPECT_EQ(plain.requests()[1].body, R"({"models":[]})");
        EXPECT_FALSE(header_of(plain.requests()[1], "if-match"));
    }

    // A concurrent edit is refused: exit 3, no second try.
    CommandHarness stale;
    stale.cwd = dir.path();
    stale.api->reply(200, "{}", {{"etag", "\"1\""}}).reply(412, R"({"title": "precondition failed"})");
    r = stale.run({"assistant", "providers", "set", "p.json"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(stale.requests().size(), 2u);
}

TEST(TenantCommand, ShowAlignsUsageOverLimits) {
    CommandHarness h;
    h.api->reply(200, R"({"slug": "t1", "display_name": "Tenant one", "state": "active",
                          "usage": {"agents": 3}, "limits": {"hosts": 5, "agents": 10}})");
    Outcome r = h.run({"tenant", "show"});
    expect_sent(h, {{ApiMethod::GET, "/api/v1/tenant"}}, "show");
    EXPECT_EQ(r.out,
              "tenant: t1 (Tenant one)\n"
              "state:  active\n"
              "agents: 3 / 10\n"
              "hosts:  - / 5\n");

    CommandHarness bare;
    bare.api->reply(200, R"({"slug": "t1", "state": "active", "usage": [1]})");
    EXPECT_EQ(bare.run({"tenant", "show"}).out, "tenant: t1 (-)\nstate:  active\n");
}

TEST(PlatformCommand, TenantsAreResolvedBySlugBeforeAnythingElse) {
    const std::string search = "/api/v1/platform/tenants?q=acme&limit=1000";
    const std::string found = R"({"items": [{"id": "tn0", "slug": "Acme"}, {"id": "tn1", "slug": "acme"},
                                            {"id": "tn2", "slug": "acme"}]})";
    TempDir dir;
    dir.write("patch.json", R"({"state": "suspended"})");

    CommandHarness show;
    show.api->reply(200, found).reply(200, R"({"slug": "acme", "limits": {"hosts": 5}, "id": "tn1"})");
    Outcome r = show.run({"platform", "tenant", "show", "acme"});
    expect_sent(show, {{ApiMethod::GET, search}, {ApiMethod::GET, "/api/v1/platform/tenants/tn1"}}, "show");
    EXPECT_EQ(r.out, "id:     tn1\nlimits: hosts=5\nslug:   acme\n");

    CommandHarness update;
    update.cwd = dir.path();
    update.api->reply(200, found).reply(200, "{}");
    r = update.run({"platform", "tenant", "update", "acme", "patch.json"});
    EXPECT_EQ(r.out, "updated tenant acme\n") << r.err;
    expect_sent(update,
                {{ApiMethod::GET, search},
                 {ApiMethod::PATCH, "/api/v1/platform/tenants/tn1", R"({"state":"suspended"})"}},
                "update");

    // An id is used as typed; the answer naming an operation is not waited for.
    CommandHarness del;
    del.api->reply(202, R"({"id": "op1", "state": "running"})");
    r = del.run({"platform", "tenant", "delete", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"});
    EXPECT_EQ(r.out, "deleting tenant 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\n");
    expect_sent(del, {{ApiMethod::DELETE, "/api/v1/platform/tenants/0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"}}, "delete");

    // No tenant whose slug matches exactly, or the first match without an id:
    // reported before the file is opened.
    for (const char* items : {R"({"items": [{"id": "tn1", "slug": "acme"}]})",
                              R"({"items": [{"id": null, "slug": "Acme"}, {"id": "tn2", "slug": "Acme"}]})"}) {
        CommandHarness unknown;
        unknown.cwd = dir.path();
        unknown.api->reply(200, items);
        r = unknown.run({"platform", "tenant", "update", "Acme", "missing.json"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "error: no tenant Acme\n");
        EXPECT_EQ(unknown.requests().size(), 1u);
    }
}

TEST(PlatformCommand, ListAndAuditFetchEveryPage) {
    CommandHarness list;
    list.api->reply(200, R"({"items": [{"slug": "acme", "display_name": "Acme", "state": "active", "id": "tn1"}]})");
    Outcome r = list.run({"platform", "tenant", "list"});
    expect_sent(list, {{ApiMethod::GET, "/api/v1/platform/tenants?limit=1000"}}, "list");
    EXPECT_EQ(r.out, "SLUG  NAME  STATE   ID   CREATED\nacme  Acme  active  tn1  -\n");

    CommandHarness audit;
    audit.api->reply(200, R"({"items": [{"id": "tn1", "slug": "acme"}]})").reply(200, R"({"items": []})");
    audit.run({"platform", "audit", "--tenant", "acme", "--action", "x"});
    expect_sent(audit,
                {{ApiMethod::GET, "/api/v1/platform/tenants?q=acme&limit=1000"},
                 {ApiMethod::GET, "/api/v1/platform/audit/events?tenant_id=tn1&action=x&limit=1000"}},
                "audit");

    CommandHarness bare;
    bare.api->reply(200, R"({"items": []})");
    EXPECT_EQ(bare.run({"platform", "audit"}).out, "SEQ  TIME  ACTOR  ACTION  OBJECT  ID  DETAILS\n");
    expect_sent(bare, {{ApiMethod::GET, "/api/v1/platform/audit/events?limit=1000"}}, "bare");
}

TEST(PlatformCommand, CatalogImportWaitsOnlyForANamedOperationAndReportsItsFailure) {
    TempDir dir;
    const std::string bundle("WMB\x00\x01\xff signed", 14);
    dir.write("b.bundle", bundle);
    const std::string joined = (dir / "b.bundle").string();

    CommandHarness waited;
    waited.cwd = dir.path();
    waited.api->reply(202, R"({"id": "op1", "state": "running"})").reply(200, R"({"id": "op1", "state": "succeeded"})");
    Outcome r = waited.run({"platform", "catalog", "import", "b.bundle"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "imported " + joined + "\n");
    ASSERT_EQ(waited.requests().size(), 2u);
    const api::ApiRequest& post = waited.requests()[0];
    EXPECT_EQ(post.method, ApiMethod::POST);
    EXPECT_EQ(post.path, "/api/v1/platform/catalog/bundles");
    EXPECT_EQ(post.body, bundle);
    EXPECT_EQ(header_of(post, "content-type"), "application/octet-stream");
    EXPECT_EQ(waited.requests()[1].path, "/api/v1/operations/op1");

    // A failed operation is no import.
    for (bool json_mode : {false, true}) {
        CommandHarness failed;
        failed.cwd = dir.path();
        failed.api->reply(202, R"({"id": "op1"})")
            .reply(200, R"({"id": "op1", "state": "failed", "error": "bad signature\u001b[2J"})");
        std::vector<std::string> args = {"platform", "catalog", "import", "b.bundle"};
        if (json_mode) args.insert(args.begin(), {"-o", "json"});
        r = failed.run(args);
        EXPECT_EQ(r.code, 3) << json_mode;
        if (json_mode) {
            EXPECT_EQ(json::string_member(json::parse(r.out).value(), "state"), "failed");
        } else {
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("catalog import " + joined + " failed: bad signature\\x1b[2J\n"), std::string::npos)
                << r.err;
        }
    }

    // No poll: a 201, a 202 without a string id, --no-wait.
    const struct {
        std::uint16_t status;
        std::string answer;
        bool no_wait;
    } unwaited[] = {{201, R"({"id": "op1"})", false}, {202, R"({"id": 7})", false}, {202, "", false},
                    {202, R"({"id": "op1"})", true}};
    for (const auto& c : unwaited) {
        CommandHarness h;
        h.cwd = dir.path();
        h.api->reply(c.status, c.answer);
        std::vector<std::string> args = {"platform", "catalog", "import", "b.bundle"};
        if (c.no_wait) args.insert(args.begin(), "--no-wait");
        r = h.run(args);
        EXPECT_EQ(r.code, 0) << c.answer;
        EXPECT_EQ(r.out, "imported " + joined + "\n");
        EXPECT_EQ(h.requests().size(), 1u) << c.answer;
    }

    CommandHarness missing;
    missing.cwd = dir.path();
    r = missing.run({"platform", "catalog", "import", "none.bundle"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find((dir / "none.bundle").string() + ": "), std::string::npos);
    EXPECT_TRUE(missing.requests().empty());
}

}  // namespace
}  // namespace wm::commands
