// `changeset submit` as a whole process against a loopback server: the
// requests of the create and the update road, what base.json records, and how
// each way out of the road ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "loopback_run.hpp"

namespace {

namespace fs = std::filesystem;
using wm::api::testing::RawHttpServer;
using wm::api::testing::RawRequest;
using wm::api::testing::TempDir;
using wm::testing::Outcome;
using wm::testing::run_wendlectl;
using wm::testing::target_of;

// "METHOD /path?query" to (status, body); anything else is a 404. The
// replies may be changed between runs.
struct Server {
    std::map<std::string, std::pair<int, std::string>> replies;
    std::mutex mutex;
    RawHttpServer http{[this](const RawRequest& request) {
        std::lock_guard lock(mutex);
        auto found = replies.find(target_of(request));
        if (found == replies.end()) return RawHttpServer::reply(404, R"({"title": "Not Found"})");
        return RawHttpServer::reply(found->second.first, found->second.second,
                                    found->second.first >= 400 ? "content-type: application/problem+json\r\n" : "");
    }};

    void set(const std::string& target, std::string body, int status = 200) {
        std::lock_guard lock(mutex);
        replies[target] = {status, std::move(body)};
    }
    // Targets and bodies of the requests since the last call.
    std::vector<std::pair<std::string, std::string>> take() {
        std::vector<std::pair<std::string, std::string>> out;
        const std::vector<RawRequest> all = http.requests();
        for (std::size_t i = seen; i < all.size(); ++i) out.emplace_back(target_of(all[i]), all[i].body);
        seen = all.size();
        return out;
    }
    std::size_t seen = 0;
};

const std::string kCs = "/api/v1/change-sets/cs_ab";

std::string change_set(std::string_view id, int number, std::string_view state, std::string_view extra = "") {
    return R"({"id": ")" + std::string(id) + R"(", "number": )" + std::to_string(number) + R"(, "state": ")" +
           std::string(state) + R"(", "title": "Raise", "base_revision": 42, "files_changed": 3, "digest": "d1")" +
           std::string(extra) + "}";
}

// A working copy of r42 with three files, and a server that answers the
// create road for change set cs_ab (CS-12).
struct Submit : ::testing::Test {
    TempDir dir;
    const fs::path wc = dir / "wc";
    Server server;

    void SetUp() override {
        dir.write("wc/.wendlemarch/base.json", "{\n  \"revision\": 42\n}\n");
        for (const char* path : {"layers/db.toml", "layers/web.toml", "tests/smoke.toml"}) {
            const std::string text = std::string("# ") + path + "\n";
            dir.write(std::string("wc/.wendlemarch/base/") + path, text);
            dir.write(std::string("wc/") + path, text);
        }
        server.set("POST /api/v1/change-sets", change_set("cs_ab", 12, "draft"), 201);
        server.set("POST " + kCs + "/validate", R"({"id": "op_1", "kind": "validate", "state": "succeeded"})", 202);
        server.set("GET " + kCs, change_set("cs_ab", 12, "draft", R"(, "validated": true, "validation": {"ok": true})"));
        server.set("POST " + kCs + "/submit", change_set("cs_ab", 12, "in_review"));
        // The update road.
        server.set("GET " + kCs + "/files?include_content=false", R"({"items": []})");
        server.set("PATCH " + kCs + "/files", "{}");
        server.set("PATCH " + kCs, "{}");
    }
    // Two edits and a deletion.
    void edit() {
        fs::remove(wc / "layers/db.toml");
        dir.write("wc/layers/web.toml", "# web, edited\n");
        dir.write("wc/tests/smoke.toml", "# smoke, edited\n");
    }
    std::string base_json() const { return TempDir::read(wc / ".wendlemarch/base.json"); }
    Outcome submit(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"changeset", "submit", "-m", "Raise"};
        args.insert(args.begin(), extra.begin(), extra.end());
        return run_wendlectl(server.http.url(), args, wc / "layers");
    }
};

using Sent = std::vector<std::pair<std::string, std::string>>;

TEST_F(Submit, CreatesRecordsValidatesAndSubmitsThenUpdatesTheSameChangeSet) {
    edit();
    Outcome r = submit();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "CS-12 in_review\n" + server.http.url() + "/delivery/change-sets/12\n");
    EXPECT_EQ(r.err, "CS-12: 3 file(s)\n");
    EXPECT_EQ(server.take(),
              (Sent{{"POST /api/v1/change-sets",
                     R"({"base_revision":42,"changes":[{"content":null,"path":"layers/db.toml"},)"
                     R"({"content":"# web, edited\n","path":"layers/web.toml"},)"
                     R"({"content":"# smoke, edited\n","path":"tests/smoke.toml"}],"external_ref":null,"title":"Raise"})"},
                    {"POST " + kCs + "/validate", "{}"},
                    {"GET " + kCs, ""},
                    {"POST " + kCs + "/submit", R"({"digest":"d1"})"}}));
    EXPECT_EQ(base_json(), "{\n  \"revision\": 42,\n  \"change_set\": {\n    \"id\": \"cs_ab\",\n    \"number\": 12,\n"
                           "    \"state\": \"in_review\"\n  }\n}\n");

    // Rebased to r43 with the smoke test back at its base content: the
    // change set moves, takes the file back, and keeps its title.
    const std::string recorded = base_json();
    std::string moved = recorded;
    moved.replace(moved.find("42"), 2, "43");
    dir.write("wc/.wendlemarch/base.json", moved);
    dir.write("wc/tests/smoke.toml", "# tests/smoke.toml\n");
    server.set("GET " + kCs + "/files?include_content=false",
               R"({"items": [{"path": "layers/db.toml"}, {"path": "layers/web.toml"}, {"path": "tests/smoke.toml"}]})");
    server.set("POST " + kCs + "/rebase", "{}");
    r = submit();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(server.take(),
              (Sent{{"GET " + kCs, ""},
                    {"POST " + kCs + "/rebase", R"({"onto":43})"},
                    {"GET " + kCs + "/files?include_content=false", ""},
                    {"PATCH " + kCs + "/files",
                     R"({"changes":[{"content":null,"path":"layers/db.toml"},)"
                     R"({"content":"# web, edited\n","path":"layers/web.toml"},)"
                     R"({"content":"# tests/smoke.toml\n","path":"tests/smoke.toml"}]})"},
                    {"GET " + kCs, ""},
                    {"POST " + kCs + "/validate", "{}"},
                    {"GET " + kCs, ""},
                    {"POST " + kCs + "/submit", R"({"digest":"d1"})"}}));

    // A new title and a reference are sent, and only what changed.
    r = run_wendlectl(server.http.url(), {"changeset", "submit", "-m", "Raise more", "--ref", "CHG-1"}, wc);
    EXPECT_EQ(r.code, 0) << r.err;
    const Sent sent = server.take();
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ(sent[4], (std::pair<std::string, std::string>{"PATCH " + kCs, R"({"external_ref":"CHG-1","title":"Raise more"})"}));

    // Once merged, the next submit starts a new change set.
    server.set("GET " + kCs, change_set("cs_ab", 12, "merged"));
    server.set("POST /api/v1/change-sets", change_set("cs_cd", 13, "draft"), 201);
    server.set("POST /api/v1/change-sets/cs_cd/validate", R"({"id": "op_2", "state": "succeeded"})");
    server.set("GET /api/v1/change-sets/cs_cd",
               change_set("cs_cd", 13, "draft", R"(, "validated": true, "validation": {"ok": true})"));
    server.set("POST /api/v1/change-sets/cs_cd/submit", change_set("cs_cd", 13, "in_review", R"(, "approved": true)"));
    r = submit();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "CS-13 in_review, approved\n" + server.http.url() + "/delivery/change-sets/13\n");
    EXPECT_EQ(server.take().at(1).first, "POST /api/v1/change-sets");
    EXPECT_NE(base_json().find("\"id\": \"cs_cd\""), std::string::npos) << base_json();
}

TEST_F(Submit, NothingToSubmit) {
    // No edits and no change set: nothing is sent.
    Outcome r = submit();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: nothing to submit: the working copy has no changes\n");
    EXPECT_TRUE(server.take().empty());

    // The server finds no change: the change set stays recorded.
    edit();
    server.set("POST /api/v1/change-sets", R"({"id": "cs_ab", "number": 12, "state": "draft", "files_changed": 0})");
    r = submit();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "CS-12: 0 file(s)\nerror: nothing to submit: CS-12 has no changes against r42\n");
    EXPECT_EQ(server.take().size(), 1u);
    EXPECT_NE(base_json().find("\"state\": \"draft\""), std::string::npos) << base_json();
}

TEST_F(Submit, EndsOfTheValidation) {
    edit();
    const std::string link = server.http.url() + "/delivery/change-sets/12\n";

    Outcome r = submit({"--no-wait"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "CS-12: validating, operation op_1; submit again to submit\n" + link);
    EXPECT_EQ(server.take().size(), 2u);

    server.set("GET " + kCs, change_set("cs_ab", 12, "draft", R"(, "validated": true, "validation": {"ok": false,
        "diagnostics": [{"level": "spec", "severity": "error", "code": "spec.x", "message": "bad", "file": "layers/web.toml"}]})"));
    r = submit();
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(r.out, "error [spec] layers/web.toml: bad (spec.x)\nCS-12: validation failed\n");
    for (const auto& [target, body] : server.take()) EXPECT_NE(target, "POST " + kCs + "/submit");
    EXPECT_NE(base_json().find("\"state\": \"draft\""), std::string::npos) << base_json();

    server.set("POST " + kCs + "/validate", R"({"id": "op_1", "state": "failed", "error": {"detail": "engine down"}})");
    r = submit();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "CS-12: 3 file(s)\nerror: validation failed to run: engine down\n");
}

TEST_F(Submit, LocalMistakesSendNothing) {
    dir.write("wc/layers/latin1.toml", "# caf\xe9\n");
    Outcome r = submit();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: layers/latin1.toml: not UTF-8 text\n");
    r = run_wendlectl(server.http.url(), {"changeset", "submit", "-m", "x"}, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: not in a working copy (run `wendlectl spec pull` first)\n");
    r = run_wendlectl(server.http.url(), {"changeset", "submit"}, wc);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(server.take().empty());
    EXPECT_EQ(base_json(), "{\n  \"revision\": 42\n}\n");
}

}  // namespace
