// agent enroll for Vector, Logstash, Alloy and the OpenTelemetry Collector:
// the files each writer leaves under --root, what an edit keeps of the old
// files, the refusals that stop a writer before it touches a file, and the
// --reuse round trip through the file a first run wrote.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent/enroll_writers.hpp"
#include "command_harness.hpp"
#include "temp_dir.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::ApiMethod;
using api::testing::header_of;
using api::testing::TempDir;
using testing::body_of;
using testing::CommandHarness;
using testing::Outcome;

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

gid_t group_of(const fs::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_gid;
}

Json parsed(std::string_view text) { return json::parse(text).value(); }

std::vector<std::string> enroll(const std::string& kind, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"agent", "enroll", kind, "--token", "wme_x", "--agent-url",
                                     "https://agents.test:8444", "--hostname", "h1"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// An image tree with the agents' groups.
struct Image {
    TempDir dir;
    fs::path root() const { return dir / "img"; }
    Image() { dir.write("img/etc/group", "vector:x:998:\nlogstash:x:+999:\n"); }
    Outcome run(CommandHarness& h, const std::string& kind, std::vector<std::string> more) const {
        h.cwd = dir.path();
        more.insert(more.begin(), {"--root", "img"});
        return h.run(enroll(kind, more));
    }
    std::string read(const std::string& name) const { return TempDir::read(root() / name); }
    bool has(const std::string& name) const { return fs::exists(root() / name); }
};

const std::string kVectorReply =
    R"({"bootstrap":"[sinks.x]\nAuthorization = \"Bearer tok1\"\n","instance_id":"v-1"})";

// --- Vector ------------------------------------------------------------------

TEST(EnrollVector, WritesUnderTheRootAndKeepsTheDefaultsFilesOtherLines) {
    Image image;
    image.dir.write("img/etc/default/vector", "FOO=1\r\n  VECTOR_CONFIG=/old\nVECTOR_CONFIGX=2");
    ::chmod((image.root() / "etc/default/vector").c_str(), 0604);
    CommandHarness h;
    h.api->reply(200, kVectorReply);
    Outcome r = image.run(h, "vector", {});
    ASSERT_EQ(r.code, 0) << r.err;

    const fs::path root = image.root();
    EXPECT_EQ(r.out, "enrolled h1 as v-1; wrote " + (root / "etc/vector/wendlemarch.toml").string() + ", " +
                         (root / "etc/default/vector").string() + ", " +
                         (root / "etc/systemd/system/vector.service.d/wendlemarch.conf").string() +
                         "\nnext: systemctl daemon-reload && systemctl enable --now vector\n");
    EXPECT_EQ(image.read("etc/vector/wendlemarch.toml"), "[sinks.x]\nAuthorization = \"Bearer tok1\"\n");
    EXPECT_EQ(mode_of(root / "etc/vector/wendlemarch.toml"), 0640u);
    if (::geteuid() == 0) {
        EXPECT_EQ(group_of(root / "etc/vector/wendlemarch.toml"), 998u);
    }
    EXPECT_EQ(image.read("etc/default/vector"), "FOO=1\nVECTOR_CONFIGX=2\nVECTOR_CONFIG=/etc/vector/wendlemarch.toml\n");
    EXPECT_EQ(mode_of(root / "etc/default/vector"), 0604u);
    EXPECT_EQ(TempDir::read(root / "etc/systemd/system/vector.service.d/wendlemarch.conf").size(), 169u);
    EXPECT_FALSE(fs::exists(root / "etc/default/vector.tmp"));

    const Json body = body_of(h.requests().at(0));
    EXPECT_EQ(h.requests()[0].path, "/agent/v1/vector/enroll");
    EXPECT_EQ(body["ca_file"], nullptr);

    // A second run leaves exactly one setting; bytes that are not UTF-8 stay.
    image.dir.write("img/etc/default/vector", "A=\xff\xfe\nVECTOR_CONFIG=/x\n");
    CommandHarness again;
    again.api->reply(200, kVectorReply);
    ASSERT_EQ(image.run(again, "vector", {}).code, 0);
    EXPECT_EQ(image.read("etc/default/vector"), "A=\xff\xfe\nVECTOR_CONFIG=/etc/vector/wendlemarch.toml\n");

    // A missing defaults file is created privately.
    fs::remove(root / "etc/default/vector");
    CommandHarness fresh;
    fresh.api->reply(200, kVectorReply);
    ASSERT_EQ(image.run(fresh, "vector", {}).code, 0);
    EXPECT_EQ(image.read("etc/default/vector"), "VECTOR_CONFIG=/etc/vector/wendlemarch.toml\n");
    EXPECT_EQ(mode_of(root / "etc/default/vector"), 0640u);
}

TEST(EnrollVector, ADefaultsFileThatCannotBeReadIsNeverOverwritten) {
    struct Case {
        std::string name;
        std::function<void(const Image&)> prepare;
    };
    const Case cases[] = {
        {"folder", [](const Image& i) { fs::create_directories(i.root() / "etc/default/vector"); }},
        {"unreadable",
         [](const Image& i) {
             i.dir.write("img/etc/default/vector", "KEEP=1\n");
             ::chmod((i.root() / "etc/default/vector").c_str(), 0);
         }},
    };
    for (const Case& c : cases) {
        if (c.name == "unreadable" && ::geteuid() == 0) continue;  // root reads it anyway
        Image image;
        c.prepare(image);
        CommandHarness h;
        h.api->reply(200, kVectorReply);
        Outcome r = image.run(h, "vector", {});
        EXPECT_EQ(r.code, 1) << c.name;
        EXPECT_EQ(r.err.rfind("error: " + (image.root() / "etc/default/vector").string() + ": ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(image.has("etc/vector/wendlemarch.toml"));
        EXPECT_FALSE(image.has("etc/systemd"));
        if (c.name == "unreadable") {
            ::chmod((image.root() / "etc/default/vector").c_str(), 0600);
            EXPECT_EQ(image.read("etc/default/vector"), "KEEP=1\n");
        }
    }
}

TEST(EnrollVector, LinksInsideTheImageAreNotFollowed) {
    Image image;
    TempDir outside;
    outside.write("default/vector", "HOST=1\n");
    fs::create_directories(image.root() / "etc");
    fs::create_directory_symlink(outside / "default", image.root() / "etc/default");
    CommandHarness h;
    h.api->reply(200, kVectorReply);
    Outcome r = image.run(h, "vector", {});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: " + (image.root() / "etc/default").string() + ": is a symbolic link inside " +
                         image.root().string() + "; not followed\n");
    EXPECT_EQ(TempDir::read(outside / "default/vector"), "HOST=1\n");
    EXPECT_FALSE(image.has("etc/vector"));
}

TEST(EnrollVector, OutAloneAndReuseOfItsToken) {
    TempDir dir;
    const auto args = enroll("vector", {"--out", "b.toml", "--reuse", "--root", "img"});
    CommandHarness first;
    first.cwd = dir.path();
    first.api->reply(200, kVectorReply);
    Outcome r = first.run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "enrolled h1 as v-1; wrote " + (dir / "b.toml").string() + "\n");
    EXPECT_EQ(mode_of(dir / "b.toml"), 0640u);
    EXPECT_FALSE(fs::exists(dir / "img"));

    CommandHarness second;
    second.cwd = dir.path();
    second.api->reply(200, "");
    r = second.run(args);
    EXPECT_EQ(r.out, "h1 is still enrolled; kept " + (dir / "b.toml").string() + "\n");
    ASSERT_EQ(second.requests().size(), 1u);
    EXPECT_EQ(second.requests()[0].method, ApiMethod::GET);
    EXPECT_EQ(second.requests()[0].path, "/agent/v1/vector/config");
    EXPECT_EQ(header_of(second.requests()[0], "authorization"), "Bearer tok1");
}

TEST(EnrollVector, JsonPrintsTheRedactedReplyAfterTheFiles) {
    Image image;
    CommandHarness h;
    h.api->reply(200, R"({"bootstrap":"secret","instance_id":"v-2","pending_approval":true})");
    Outcome r = image.run(h, "vector", {"-o", "json"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(parsed(r.out), parsed(R"j({"bootstrap":"(redacted)","instance_id":"v-2","pending_approval":true})j"));
    EXPECT_EQ(image.read("etc/vector/wendlemarch.toml"), "secret");

    CommandHarness missing;
    missing.api->reply(200, R"({"instance_id":"v-3"})");
    r = image.run(missing, "vector", {});
    EXPECT_EQ(r.err, "error: the enrollment response has no bootstrap\n");
}

// --- Logstash ----------------------------------------------------------------

const std::string kLogstashReply = R"({"environment":"# BEGIN wendlemarch\nWENDLEMARCH_CONFIG_URL=https://x/wml_ab12/pipeline.conf\n# END wendlemarch\n",
  "settings_block":"# BEGIN wendlemarch\nconfig.reload.automatic: true\n# END wendlemarch\n","instance_id":"l-1"})";

TEST(EnrollLogstash, SettingsAndEnvironmentBlocksAndTheCa) {
    Image image;
    image.dir.write("img/etc/logstash/logstash.yml", "node.name: a");
    fs::create_directories(image.root() / "etc/sysconfig");
    image.dir.write("ca.pem", "CA\n");
    CommandHarness h;
    h.api->reply(200, kLogstashReply);
    Outcome r = image.run(h, "logstash", {"--ca-cert", "ca.pem"});
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path root = image.root();
    EXPECT_EQ(r.out, "enrolled h1 as l-1; wrote " + (root / "etc/logstash/logstash.yml").string() + ", " +
                         (root / "etc/sysconfig/logstash").string() + ", " +
                         (root / "etc/logstash/wendlemarch/ca.pem").string() +
                         "\nnext: systemctl restart logstash (its pipelines.yml is no longer used); the heartbeat "
                         "trusts the CA once heartbeat.caFile = \"/etc/logstash/wendlemarch/ca.pem\" is set in "
                         "settings/logstash.toml\n");
    EXPECT_EQ(body_of(h.requests().at(0))["ca_file"], "/etc/logstash/wendlemarch/ca.pem");
    EXPECT_EQ(image.read("etc/logstash/logstash.yml"),
              "node.name: a\n\n# BEGIN wendlemarch\nconfig.reload.automatic: true\n# END wendlemarch\n");
    EXPECT_EQ(image.read("etc/logstash/wendlemarch/ca.pem"), "CA\n");
    EXPECT_EQ(mode_of(root / "etc/sysconfig/logstash"), 0640u);

    // Again: the managed blocks are replaced, the user's lines stay.
    image.dir.write("img/etc/sysconfig/logstash", std::string("LS_JAVA_OPTS=-Xmx1g\n") +
                                                      parsed(kLogstashReply)["environment"].get<std::string>() +
                                                      "RUBYOPT=x\n");
    CommandHarness again;
    again.api->reply(200, kLogstashReply);
    ASSERT_EQ(image.run(again, "logstash", {}).code, 0);
    EXPECT_EQ(image.read("etc/sysconfig/logstash"),
              "LS_JAVA_OPTS=-Xmx1g\n# BEGIN wendlemarch\nWENDLEMARCH_CONFIG_URL=https://x/wml_ab12/pipeline.conf\n"
              "# END wendlemarch\n");
    EXPECT_EQ(image.read("etc/logstash/logstash.yml"),
              "node.name: a\n\n# BEGIN wendlemarch\nconfig.reload.automatic: true\n# END wendlemarch\n");
}

TEST(EnrollLogstash, RefusalsBeforeAnyFile) {
    struct Case {
        std::optional<std::string> yml;
        std::string reply;
        int code;
        std::string err;  // after "error: {root}/etc/logstash/logstash.yml", or whole when it starts with "error"
    };
    const Case cases[] = {
        {std::nullopt, kLogstashReply, 2, ": No such file or directory (os error 2); is Logstash installed?\n"},
        {"config.string: x\n", kLogstashReply, 2,
         ": config.string is set in logstash.yml; remove it, Wendlemarch sets it\n"},
        {"a: 1\n", R"({"environment":"X=1\n"})", 1, "error: the enrollment response has no settings_block\n"},
        {"a: 1\n", R"({"environment":"X=$(reboot)\n","settings_block":""})", 1,
         "error: the enrollment response's environment: "},
    };
    for (const Case& c : cases) {
        Image image;
        if (c.yml) image.dir.write("img/etc/logstash/logstash.yml", *c.yml);
        CommandHarness h;
        h.api->reply(200, c.reply);
        Outcome r = image.run(h, "logstash", {"--ca-cert", "ca.pem"});
        EXPECT_EQ(r.code, c.code) << r.err;
        const std::string want = c.err.starts_with("error")
                                     ? c.err
                                     : "error: " + (image.root() / "etc/logstash/logstash.yml").string() + c.err;
        EXPECT_EQ(r.err.substr(0, want.size()), want);
        EXPECT_EQ(image.read("etc/logstash/logstash.yml"), c.yml.value_or(""));
        EXPECT_FALSE(image.has("etc/default") || image.has("etc/logstash/wendlemarch"));
    }
}

TEST(EnrollLogstash, ReuseProbesThePipelineOfTheEnvironmentFile) {
    TempDir dir;
    const auto args = enroll("logstash", {"--out", "ls.env", "--reuse"});
    CommandHarness first;
    first.cwd = dir.path();
    first.api->reply(200, kLogstashReply);
    ASSERT_EQ(first.run(args).code, 0);
    EXPECT_EQ(TempDir::read(dir / "ls.env"), parsed(kLogstashReply)["environment"].get<std::string>());

    CommandHarness second;
    second.cwd = dir.path();
    second.api->reply(404, "");
    EXPECT_EQ(second.run(args).out, "h1 is still enrolled; kept " + (dir / "ls.env").string() + "\n");
    EXPECT_EQ(second.requests().at(0).path, "/agent/v1/logstash/wml_ab12/pipeline.conf");
}

// --- Alloy -------------------------------------------------------------------

TEST(EnrollAlloy, BootstrapDefaultsAndDropIn) {
    Image image;
    image.dir.write("img/etc/default/alloy", "CONFIG_FILE=/etc/alloy/config.alloy\nCUSTOM_ARGS=\"\"\nRESTART=1\n");
    ::chmod((image.root() / "etc/default/alloy").c_str(), 0644);
    image.dir.write("c.pem", "C\n");
    image.dir.write("k.pem", "K\n");
    CommandHarness h;
    h.api->reply(200, R"({"bootstrap":"remotecfg {\n  bearer_token = \"at\"\n}\n","instance_id":"a-1",
                          "flags":["--stability.level=public-preview","--disable-reporting"]})");
    Outcome r = image.run(h, "alloy", {"--beyla", "--cert", "c.pem", "--key", "k.pem"});
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path root = image.root();
    EXPECT_EQ(r.out, "enrolled h1 as a-1; wrote " + (root / "etc/alloy/wendlemarch.alloy").string() + ", " +
                         (root / "etc/alloy/wendlemarch/cert.pem").string() + ", " +
                         (root / "etc/alloy/wendlemarch/key.pem").string() + ", " +
                         (root / "etc/default/alloy").string() + ", " +
                         (root / "etc/systemd/system/alloy.service.d/wendlemarch.conf").string() +
                         "\nnext: systemctl daemon-reload && systemctl restart alloy\n");
    EXPECT_EQ(body_of(h.requests().at(0))["beyla"], true);
    EXPECT_EQ(image.read("etc/default/alloy"),
              "RESTART=1\nCONFIG_FILE=\"/etc/alloy/wendlemarch.alloy\"\n"
              "CUSTOM_ARGS=\"--stability.level=public-preview --disable-reporting\"\n");
    EXPECT_EQ(mode_of(root / "etc/default/alloy"), 0644u);
    EXPECT_EQ(image.read("etc/systemd/system/alloy.service.d/wendlemarch.conf"),
              "# Written by Wendlemarch enrollment.\n[Unit]\nStartLimitIntervalSec=0\n\n[Service]\nRestartSec=10s\n"
              "AmbientCapabilities=CAP_BPF CAP_CHECKPOINT_RESTORE CAP_DAC_READ_SEARCH CAP_NET_RAW CAP_PERFMON "
              "CAP_SYS_PTRACE\n");
    EXPECT_EQ(mode_of(root / "etc/alloy/wendlemarch/key.pem"), 0640u);

    // Only etc/sysconfig: the settings go there; no --beyla, no capabilities.
    Image redhat;
    fs::create_directories(redhat.root() / "etc/sysconfig");
    CommandHarness rh;
    rh.api->reply(200, R"({"bootstrap":"b","flags":["--a",7]})");
    ASSERT_EQ(redhat.run(rh, "alloy", {}).code, 0);
    EXPECT_EQ(redhat.read("etc/sysconfig/alloy"), "CONFIG_FILE=\"/etc/alloy/wendlemarch.alloy\"\nCUSTOM_ARGS=\"\"\n");
    EXPECT_EQ(mode_of(redhat.root() / "etc/sysconfig/alloy"), 0640u);
    EXPECT_EQ(redhat.read("etc/systemd/system/alloy.service.d/wendlemarch.conf").find("Ambient"), std::string::npos);
}

TEST(EnrollAlloy, FlagsThatCannotBePassedSafelyStopTheWriter) {
    const char* refused[] = {"--a b", "-a", "--", "--=x", "--a=\"x\"", "--a=$(id)", "--a=`id`", "--a=x\\y",
                             "--a=x\ny", "--a/b=1", "--a=x\u00a0y", "run"};
    for (const char* flag : refused) {
        Json reply = Json::object();
        reply["bootstrap"] = "b";
        reply["flags"] = Json::array({"--ok", flag});
        try {
            enroll::alloy_service_flags(reply);
            ADD_FAILURE() << flag;
        } catch (const Error& e) {
            EXPECT_EQ(e.full_text().rfind("the enrollment response has a flag that cannot be passed safely: \"", 0),
                      0u)
                << e.full_text();
        }
    }
    Json fine = parsed(R"({"flags":["--server.http.listen-addr=0.0.0.0:12345","--x_y-Z.1","--a=","--l=é"]})");
    EXPECT_EQ(enroll::alloy_service_flags(fine).size(), 4u);

    Image image;
    CommandHarness h;
    h.api->reply(200, R"({"bootstrap":"b","flags":["--a b"]})");
    Outcome r = image.run(h, "alloy", {});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: the enrollment response has a flag that cannot be passed safely: \"--a b\"\n");
    EXPECT_FALSE(image.has("etc/alloy") || image.has("etc/default") || image.has("etc/systemd"));
}

// --- OpenTelemetry Collector ---------------------------------------------------

TEST(EnrollOtelcol, SupervisorFileAndReuseOfItsToken) {
    Image image;
    const std::string first_reply =
        R"({"bootstrap":"server:\n  headers:\n    Authorization: \"Bearer ot1\"\n","instance_id":"o-1"})";
    CommandHarness h;
    h.api->reply(200, first_reply);
    Outcome r = image.run(h, "otelcol", {});
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path file = image.root() / "etc/opampsupervisor/config.yaml";
    EXPECT_EQ(r.out, "enrolled h1 as o-1; wrote " + file.string() + "\nnext: systemctl enable --now opampsupervisor\n");
    EXPECT_EQ(mode_of(file), 0640u);

    CommandHarness again;
    again.api->reply(200, R"({"bootstrap":"x: 1\n"})");
    ASSERT_EQ(image.run(again, "otelcol", {}).code, 0);
    EXPECT_EQ(TempDir::read(file), "x: 1\n");

    // --reuse reads the supervisor file given as --out.
    image.dir.write("sup.yaml", parsed(first_reply)["bootstrap"].get<std::string>());
    CommandHarness reuse;
    reuse.api->reply(401, "").reply(200, first_reply);
    r = image.run(reuse, "otelcol", {"--out", "sup.yaml", "--reuse"});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(reuse.requests().size(), 2u);
    const api::ApiRequest& probe = reuse.requests()[0];
    EXPECT_EQ(probe.method, ApiMethod::POST);
    EXPECT_EQ(probe.path, "/agent/v1/otelcol/opamp");
    EXPECT_EQ(header_of(probe, "authorization"), "Bearer ot1");
    EXPECT_EQ(header_of(probe, "content-type"), "application/x-protobuf");
    EXPECT_EQ(probe.body, "");
    EXPECT_EQ(reuse.requests()[1].path, "/agent/v1/otelcol/enroll");
}

}  // namespace
}  // namespace wm::commands
