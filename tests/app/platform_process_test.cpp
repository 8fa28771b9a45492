// trust-anchor, zone, audit, assistant, tenant and platform as whole
// processes against a loopback server: every request on the wire (method,
// path and query, headers, body bytes) and what is printed.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "loopback_run.hpp"
#include "raw_http_server.hpp"
#include "temp_dir.hpp"

namespace {

using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::api::testing::TempDir;
using wm::testing::Outcome;
using wm::testing::run_wendlectl;
using wm::testing::target_of;

const std::map<std::string, std::string> kReplies = {
    {"GET /api/v1/trust-anchors", R"({"items": [{"id": "ta1", "name": "corp"}]})"},
    {"POST /api/v1/trust-anchors", R"({"id": "ta1"})"},
    {"DELETE /api/v1/trust-anchors/ta1", ""},
    {"GET /api/v1/network-zones", R"({"items": [{"id": "z1", "cidr": "10.0.0.0/8"}]})"},
    {"POST /api/v1/network-zones", R"({"id": "z1", "cidr": "10.0.0.0/8"})"},
    {"DELETE /api/v1/network-zones/z1", ""},
    {"GET /api/v1/audit/events?object_kind=a&object_id=b%2Fc&actor_id=u1&since=2024-05-01T00%3A00%3A00%2B02%3A00"
     "&action=login&limit=1000",
     R"({"items": [{"seq": 1}], "next_cursor": "n"})"},
    {"GET /api/v1/audit/events?object_kind=a&object_id=b%2Fc&actor_id=u1&since=2024-05-01T00%3A00%3A00%2B02%3A00"
     "&action=login&limit=1000&cursor=n",
     R"({"items": [{"seq": 2}]})"},
    {"GET /api/v1/audit/sinks", R"({"items": []})"},
    {"POST /api/v1/audit/sinks", R"({"id": "k1"})"},
    {"PATCH /api/v1/audit/sinks/s%201", "{}"},
    {"DELETE /api/v1/audit/sinks/s%2F1", ""},
    {"GET /api/v1/assistant/providers", R"({"items": []})"},
    {"PUT /api/v1/assistant/providers", R"({"items": [{}, {}]})"},
    {"GET /api/v1/tenant", R"({"slug": "t1"})"},
    {"GET /api/v1/platform/tenants?limit=1000", R"({"items": []})"},
    {"GET /api/v1/platform/tenants?q=acme&limit=1000", R"({"items": [{"id": "tn1", "slug": "acme"}]})"},
    {"GET /api/v1/platform/tenants/tn1", R"({"id": "tn1"})"},
    {"PATCH /api/v1/platform/tenants/tn1", "{}"},
    {"DELETE /api/v1/platform/tenants/tn1", ""},
    {"GET /api/v1/platform/audit/events?tenant_id=tn1&action=x&limit=1000", R"({"items": []})"},
};

using Sent = wm::testing::WireRequest;

TEST(PlatformProcess, EveryPathSendsItsRequests) {
    TempDir dir;
    const std::string pem = "# two roots\n-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"
                            "-----BEGIN CERTIFICATE-----\nMIIC\n-----END CERTIFICATE-----\n";
    const std::string ca = dir.write("ca.pem", pem).string();
    const std::string sink = dir.write("s.json", R"({"kind": "s3"})").string();
    const std::string providers = dir.write("p.json", R"([{"name": "a"}, {"name": "b"}])").string();
    const std::string patch = dir.write("patch.json", R"({"state": "active"})").string();
    const std::string pem_body = "{\"ca_pem\":\"# two roots\\n-----BEGIN CERTIFICATE-----\\nMIIB\\n-----END "
                                 "CERTIFICATE-----\\n-----BEGIN CERTIFICATE-----\\nMIIC\\n-----END "
                                 "CERTIFICATE-----\\n\",\"crl_url\":null,\"host_mapping\":null,\"name\":\"corp\"}";
    struct Case {
        std::vector<std::string> args;
        std::vector<Sent> sent;
        std::string out;  // the start of standard output
    };
    const Case cases[] = {
        {{"trust-anchor", "list"}, {{"GET /api/v1/trust-anchors"}}, "ID   NAME  SUBJECT"},
        {{"trust-anchor", "create", "corp", "--ca-cert", ca}, {{"POST /api/v1/trust-anchors", pem_body}},
         "created trust anchor corp (ta1)\n"},
        {{"trust-anchor", "delete", "corp"},
         {{"GET /api/v1/trust-anchors"}, {"DELETE /api/v1/trust-anchors/ta1"}},
         "deleted trust anchor ta1\n"},
        {{"zone", "list"}, {{"GET /api/v1/network-zones"}}, "ID  CIDR        LABELS\n"},
        {{"zone", "create", "10.0.0.0/8", "site=ams", "site=fra", "owner="},
         {{"POST /api/v1/network-zones", R"({"cidr":"10.0.0.0/8","labels":{"owner":"","site":"fra"}})"}},
         "created zone 10.0.0.0/8 (z1)\n"},
        {{"zone", "delete", "10.0.0.0/8"},
         {{"GET /api/v1/network-zones"}, {"DELETE /api/v1/network-zones/z1"}},
         "deleted zone z1\n"},
        {{"audit", "events", "--object", "a/b/c", "--actor", "u1", "--since", "2024-05-01T00:00:00+02:00", "--action",
          "login"},
         {{"GET /api/v1/audit/events?object_kind=a&object_id=b%2Fc&actor_id=u1&since=2024-05-01T00%3A00%3A00%2B02%3A00"
           "&action=login&limit=1000"},
          {"GET /api/v1/audit/events?object_kind=a&object_id=b%2Fc&actor_id=u1&since=2024-05-01T00%3A00%3A00%2B02%3A00"
           "&action=login&limit=1000&cursor=n"}},
         "SEQ  TIME"},
        {{"audit", "sink", "list"}, {{"GET /api/v1/audit/sinks"}}, "ID  KIND"},
        {{"audit", "sink", "create", sink}, {{"POST /api/v1/audit/sinks", R"({"kind":"s3"})"}},
         "created audit sink k1\n"},
        {{"audit", "sink", "update", "s 1", sink}, {{"PATCH /api/v1/audit/sinks/s%201", R"({"kind":"s3"})"}},
         "updated audit sink s 1\n"},
        {{"audit", "sink", "delete", "s/1"}, {{"DELETE /api/v1/audit/sinks/s%2F1"}}, "deleted audit sink s/1\n"},
        {{"assistant", "providers", "get"}, {{"GET /api/v1/assistant/providers"}}, "NAME  KIND"},
        {{"assistant", "providers", "set", providers},
         {{"GET /api/v1/assistant/providers"},
          {"PUT /api/v1/assistant/providers", R"({"items":[{"name":"a"},{"name":"b"}]})"}},
         "set 2 provider(s)\n"},
        {{"tenant", "show"}, {{"GET /api/v1/tenant"}}, "tenant: t1 (-)\nstate:  -\n"},
        {{"platform", "tenant", "list"}, {{"GET /api/v1/platform/tenants?limit=1000"}}, "SLUG  NAME"},
        {{"platform", "tenant", "show", "acme"},
         {{"GET /api/v1/platform/tenants?q=acme&limit=1000"}, {"GET /api/v1/platform/tenants/tn1"}},
         "id: tn1\n"},
        {{"platform", "tenant", "update", "acme", patch},
         {{"GET /api/v1/platform/tenants?q=acme&limit=1000"},
          {"PATCH /api/v1/platform/tenants/tn1", R"({"state":"active"})"}},
         "updated tenant acme\n"},
        {{"platform", "tenant", "delete", "acme"},
         {{"GET /api/v1/platform/tenants?q=acme&limit=1000"}, {"DELETE /api/v1/platform/tenants/tn1"}},
         "deleting tenant acme\n"},
        {{"platform", "audit", "--tenant", "acme", "--action", "x"},
         {{"GET /api/v1/platform/tenants?q=acme&limit=1000"},
          {"GET /api/v1/platform/audit/events?tenant_id=tn1&action=x&limit=1000"}},
         "SEQ  TIME"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        RawHttpServer server = wm::testing::scripted_server(kReplies);
        Outcome r = run_wendlectl(server.url(), c.args);
        EXPECT_EQ(r.code, 0) << line << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << line;
        EXPECT_EQ(r.err, "") << line;
        wm::testing::expect_on_wire(server, c.sent, line);
    }
}

TEST(PlatformProcess, AssistantSetSendsTheEntityTagBack) {
    TempDir dir;
    const std::string providers = dir.write("p.json", R"([{"name": "a"}, {"name": "b"}])").string();
    RawHttpServer server([](const RawRequest& request) {
        if (target_of(request).starts_with("GET ")) {
            return RawHttpServer::reply(200, R"({"items": []})", "ETag: W/\"7\"\r\n");
        }
        return RawHttpServer::reply(200, "");
    });
    Outcome r = run_wendlectl(server.url(), {"assistant", "providers", "set", providers});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "set 0 provider(s)\n");
    const std::vector<RawRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].values("if-match"), std::vector<std::string>{"W/\"7\""});
}

TEST(PlatformProcess, CatalogImportPostsTheBytesAndFollowsTheOperation) {
    TempDir dir;
    const std::string bundle("WMB\x00\x01\xff\r\n signed", 16);
    const std::string file = dir.write("b.bundle", bundle).string();
    const std::string operation_state = R"({"id": "op1", "state": "failed", "error": "bad signature"})";
    RawHttpServer server([&](const RawRequest& request) {
        if (target_of(request) == "POST /api/v1/platform/catalog/bundles") {
            return RawHttpServer::reply(202, R"({"id":"op1","state":"running"})");
        }
        return RawHttpServer::reply(200, operation_state);
    });
    Outcome r = run_wendlectl(server.url(), {"platform", "catalog", "import", file});
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("catalog import " + file + " failed: bad signature\n"), std::string::npos) << r.err;
    wm::testing::expect_on_wire(
        server,
        {{"POST /api/v1/platform/catalog/bundles", bundle, "application/octet-stream"}, {"GET /api/v1/operations/op1"}},
        "import");
}

TEST(PlatformProcess, MistakesSendNothing) {
    TempDir dir;
    const std::string key = dir.write("key.pem", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"
                                                 "-----BEGIN PRIVATE KEY-----\nMIIE\n-----END PRIVATE KEY-----\n")
                                .string();
    const std::string latin1 = dir.write("latin1.pem", "# Zertifikat f\xfcr corp\n").string();
    const struct {
        std::vector<std::string> args;
        int code;
        std::string err;  // the start of standard error
        std::size_t requests;
    } cases[] = {
        {{"audit", "events", "--object", "host"}, 2, "error: --object is KIND/ID\n", 0},
        {{"zone", "create", "10.0.0.0/8", "=x"}, 2, "error: expected KEY=VALUE, got", 0},
        {{"audit", "sink", "create", (dir / "missing.json").string()}, 1, "error: " + (dir / "missing.json").string(),
         0},
        {{"platform", "tenant", "update", "Acme", (dir / "missing.json").string()}, 1, "error: no tenant Acme\n", 1},
        {{"trust-anchor", "create", "corp", "--ca-cert", key}, 1,
         "error: " + key + ": holds a private key; give the CA certificate\n", 0},
        {{"trust-anchor", "create", "corp", "--ca-cert", latin1}, 1, "error: " + latin1 + ": ", 0},
    };
    for (const auto& c : cases) {
        RawHttpServer server([](const RawRequest&) {
            return RawHttpServer::reply(200, R"({"items": [{"id": "tn1", "slug": "acme"}]})");
        });
        Outcome r = run_wendlectl(server.url(), c.args);
        EXPECT_EQ(r.code, c.code) << c.args[1] << "\n" << r.err;
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        EXPECT_EQ(server.requests().size(), c.requests) << c.args[1];
    }
}

}  // namespace
