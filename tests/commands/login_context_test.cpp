#include <httplib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <thread>

#include "kept_writer.hpp"
#include "raw_http_server.hpp"
#include "temp_dir.hpp"
#include "test_certs.hpp"
#include "wm/api/config.hpp"
#include "wm/commands/top_level.hpp"
#include "wm/core/interrupt.hpp"

namespace wm::commands {
namespace {

using api::testing::RawHttpServer;
using api::testing::RawRequest;
using api::testing::TempDir;

using testing::KeptWriter;

struct Outcome {
    int code = -1;
    std::string out, err;
};

struct LoginFixture : ::testing::Test {
    TempDir dir;
    FakeInterrupt interrupt;  // retry pauses pass at once
    api::EnvSettings env = api::EnvSettings::load([](const char*) { return std::optional<std::string>(); });

    LoginFixture() { env.config_path = dir / "conf" / "config.toml"; }

    Outcome run(const std::vector<std::string>& args, const std::string& stdin_text = "") {
        Outcome r;
        ProcessIo io;
        io.cwd = dir.path();
        io.stdin_reader = std::make_unique<output::StringReader>(stdin_text);
        io.stdout_writer = std::make_unique<KeptWriter>(r.out);
        io.stderr_writer = std::make_unique<KeptWriter>(r.err);
        io.interrupt = &interrupt;
        r.code = run_cli_with(args, std::move(io), env);
        return r;
    }
    api::Config config() const { return api::Config::load(env.config_path); }
};

std::string me_reply(const std::string& body) { return RawHttpServer::reply(200, body, "content-type: application/json\r\n"); }

TEST_F(LoginFixture, StoresTheCheckedContextAsCurrent) {
    RawHttpServer server([](const RawRequest&) { return me_reply(R"({"display_name":"Ada","tenant":{"slug":"acme"}})"); });
    // Only the first line counts, trimmed; the trailing slashes go.
    Outcome r = run({"login", server.url() + "//"}, "  wmt_first  \nwmt_second\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "logged in to " + server.url() + " as Ada in tenant acme; context 127.0.0.1\n");
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].request_line(), "GET /api/v1/me HTTP/1.1");
    EXPECT_EQ(server.requests()[0].values("authorization"), std::vector<std::string>{"Bearer wmt_first"});

    api::Config stored = config();
    EXPECT_EQ(stored.current, "127.0.0.1");
    EXPECT_EQ(stored.contexts.at("127.0.0.1"), (api::Ctx{server.url(), "wmt_first", std::nullopt}));
    struct stat st {};
    ASSERT_EQ(::stat(env.config_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A second login under another name adds a context and makes it current;
    // the same name again replaces it whole.
    ASSERT_EQ(run({"login", server.url(), "--name", "two"}, "wmt_2").code, 0);
    ASSERT_EQ(run({"login", server.url(), "--name", "two"}, "wmt_3").code, 0);
    stored = config();
    EXPECT_EQ(stored.current, "two");
    EXPECT_EQ(stored.contexts.size(), 2u);
    EXPECT_EQ(stored.contexts.at("two").token, "wmt_3");
}

TEST_F(LoginFixture, SuccessLineByAnswer) {
    struct Case {
        std::string body;
        std::string who;
    };
    const Case cases[] = {
        {R"({"display_name":"Ada","tenant":{"slug":"acme"},"platform":true})", "Ada in tenant acme"},
        {R"({"display_name":"Root","tenant":null,"platform":true})", "Root on the platform"},
        {R"({"display_name":"Bob","tenant":{"slug":7},"platform":false})", "Bob"},
        {R"({"display_name":5})", "?"},
        {R"([])", "?"},
    };
    for (const Case& c : cases) {
        RawHttpServer server([&](const RawRequest&) { return me_reply(c.body); });
        Outcome r = run({"login", server.url(), "--name", "x"}, "wmt_t");
        EXPECT_EQ(r.out, "logged in to " + server.url() + " as " + c.who + "; context x\n") << c.body;
    }
}

TEST_F(LoginFixture, FailuresStoreNothing) {
    int status = 401;
    RawHttpServer server([&](const RawRequest&) {
        return RawHttpServer::reply(status, R"({"title":"Unauthorized","code":"token.invalid"})");
    });
    struct Case {
        std::vector<std::string> args;
        std::string token;
        int code;
        std::string err;
        std::size_t requests;
    };
    const std::string url = server.url();
    const Case cases[] = {
        {{"login", "127.0.0.1:8080"}, "wmt_t", 2, "error: SERVER must be an http(s) URL\n", 0},
        {{"login", "HTTPS://host"}, "wmt_t", 2, "error: SERVER must be an http(s) URL\n", 0},
        {{"login", "///"}, "wmt_t", 2, "error: SERVER must be an http(s) URL\n", 0},
        {{"login", url}, "token", 2, "error: an API token starts with wmt_\n", 0},
        {{"login", url}, "", 2, "error: an API token starts with wmt_\n", 0},
        {{"login", url}, "wmt_t", 1, "error: " + url + " did not accept the token: 401 Unauthorized (token.invalid)\n", 1},
        {{"login", url, "--ca-cert", "missing.pem"}, "wmt_t", 1, "error: reading " + (dir / "missing.pem").string() + ": No such file or directory", 0},
    };
    std::size_t before = 0;
    for (const Case& c : cases) {
        Outcome r = run(c.args, c.token);
        EXPECT_EQ(r.code, c.code) << c.args[1];
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(server.requests().size() - before, c.requests) << c.err;
        before = server.requests().size();
    }
    // A refusal of any status ends with 1, not with the code of the API error.
    status = 409;
    EXPECT_EQ(run({"login", url}, "wmt_t").code, 1);
    EXPECT_FALSE(std::filesystem::exists(env.config_path));

    // An unreachable server: the request's own failure follows the server.
    int port = server.port();
    std::string gone = "http://127.0.0.1:" + std::to_string(port == 1 ? 2 : 1);
    Outcome r = run({"login", gone}, "wmt_t");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("error: cannot reach " + gone + ": GET " + gone + "/api/v1/me: ", 0), 0u) << r.err;
}

TEST_F(LoginFixture, ValuesThatAreNotUtf8AreRefusedBeforeAnyRequest) {
    RawHttpServer server([](const RawRequest&) { return me_reply(R"({"display_name":"Ada"})"); });
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"login", server.url(), "--name", "n\xff"}, "error: invalid value 'n\uFFFD' for '--name <NAME>': not valid UTF-8\n"},
        {{"login", server.url() + "/\xff"}, "error: invalid value '" + server.url() + "/\uFFFD' for '<SERVER>': not valid UTF-8\n"},
        // A file name may be any bytes, but the configuration cannot keep it.
        {{"login", server.url(), "--ca-cert", "/ca\xff.pem"},
         "error: the CA file path \"/ca\uFFFD.pem\" is not valid UTF-8 and cannot be kept in the configuration\n"},
    };
    for (const Case& c : cases) {
        Outcome r = run(c.args, "wmt_t");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
    }
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(env.config_path));
}

TEST_F(LoginFixture, ASaveFailureNamesTheFile) {
    RawHttpServer server([](const RawRequest&) { return me_reply(R"({"display_name":"Ada"})"); });
    dir.write("conf", "a file where the configuration folder should be");
    Outcome r = run({"login", server.url()}, "wmt_t");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: writing " + env.config_path.string() + ": Not a directory\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(LoginFixture, CredentialsOfTheUrlAreNotShown) {
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::reply(401, R"({"title":"no"})"); });
    std::string url = "http://user:secret@127.0.0.1:" + std::to_string(server.port());
    Outcome r = run({"login", url}, "wmt_t");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.find("secret"), std::string::npos) << r.err;
}

// A loopback HTTPS server whose certificate comes from the test's own CA.
class TlsServer {
public:
    explicit TlsServer(const api::testing::KeyAndCert& identity) : server_(identity.cert, identity.key, nullptr) {
        api::testing::clear_proxy_environment();
        // The handshake waits on the client, which is slow in sanitized builds on a busy machine.
        server_.set_read_timeout(60, 0);
        server_.Get("/api/v1/me", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"display_name":"Ada"})", "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TlsServer() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(LoginFixture, PrivateCa) {
    api::testing::TestPki pki;
    TlsServer server(pki.server);
    Outcome r = run({"login", server.url()}, "wmt_t");
    EXPECT_EQ(r.code, 1);
    const std::string start = "error: cannot reach " + server.url() + " over TLS: GET " + server.url() + "/api/v1/me: ";
    EXPECT_EQ(r.err.rfind(start, 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with(
        "\nIf the server uses a private CA, pass it with --ca-cert FILE (or WENDLECTL_CA_CERT).\n"))
        << r.err;

    // A relative --ca-cert is stored as the absolute path under the working directory.
    dir.write("ca.pem", pki.ca.cert_pem());
    r = run({"login", server.url(), "--ca-cert", "ca.pem"}, "wmt_t");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(config().contexts.at("127.0.0.1").ca_cert, dir / "ca.pem");

    // WENDLECTL_CA_CERT is stored exactly as given.
    env.ca_cert = dir / "." / "ca.pem";
    ASSERT_EQ(run({"login", server.url(), "--name", "env"}, "wmt_t").code, 0);
    EXPECT_EQ(config().contexts.at("env").ca_cert, dir / "." / "ca.pem");
}

TEST_F(LoginFixture, AnotherCaCannotMendAHostNameMismatch) {
    api::testing::TestPki pki;
    TlsServer server(api::testing::make_cert("other.example", &pki.ca, false, "DNS:other.example"));
    dir.write("ca.pem", pki.ca.cert_pem());
    const std::string start = "error: cannot reach " + server.url() + " over TLS: GET " + server.url() + "/api/v1/me: ";
    const std::string hint = "If the server uses a private CA";
    Outcome with_ca = run({"login", server.url(), "--ca-cert", "ca.pem"}, "wmt_t");
    EXPECT_EQ(with_ca.code, 1);
    EXPECT_EQ(with_ca.err.rfind(start, 0), 0u) << with_ca.err;
    EXPECT_EQ(with_ca.err.find(hint), std::string::npos) << with_ca.err;
    // Without a CA the certificate is not trusted either: the hint stays.
    Outcome without = run({"login", server.url()}, "wmt_t");
    EXPECT_NE(without.err.find(hint), std::string::npos) << without.err;
}

TEST_F(LoginFixture, ContextListAndUse) {
    // Without a configuration file: the header alone, or [].
    EXPECT_EQ(run({"context", "list"}).out, "CURRENT  NAME  SERVER\n");
    EXPECT_EQ(run({"-o", "json", "context", "list"}).out, "[]\n");
    Outcome missing = run({"context", "use", "nope"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "error: no context nope\n");
    EXPECT_FALSE(std::filesystem::exists(env.config_path));

    dir.write("conf/config.toml",
              "current = \"a\"\nextra = 1\n[contexts.b]\nserver = \"https://b.example\"\ntoken = \"wmt_secret_b\"\n"
              "[contexts.a]\nserver = \"https://u:pw@a.example\"\ntoken = \"wmt_secret_a\"\nca_cert = \"/ca.pem\"\n");
    // Neither --context nor WENDLECTL_SERVER changes the listing.
    env.server = "https://env.example";
    Outcome table = run({"--context", "b", "context", "list"});
    EXPECT_EQ(table.code, 0);
    EXPECT_EQ(table.out,
              "CURRENT  NAME  SERVER\n"
              "*        a     https://a.example\n"
              "         b     https://b.example\n");
    EXPECT_EQ(run({"context", "list", "--output", "json"}).out,
              "[\n  {\n    \"current\": true,\n    \"name\": \"a\",\n    \"server\": \"https://a.example\"\n  },\n"
              "  {\n    \"current\": false,\n    \"name\": \"b\",\n    \"server\": \"https://b.example\"\n  }\n]\n");

    Outcome use = run({"-o", "json", "context", "use", "b"});
    EXPECT_EQ(use.code, 0);
    EXPECT_EQ(use.out, "using context b\n");
    EXPECT_EQ(config().current, "b");
    EXPECT_EQ(config().contexts.at("a").ca_cert, std::filesystem::path("/ca.pem"));
    EXPECT_EQ(TempDir::read(env.config_path).find("extra"), std::string::npos);

    // Case matters; a failed use leaves the file as it was.
    std::string before = TempDir::read(env.config_path);
    EXPECT_EQ(run({"context", "use", "B"}).err, "error: no context B\n");
    EXPECT_EQ(TempDir::read(env.config_path), before);

    // A current name without its context marks no row.
    dir.write("conf/config.toml", "current = \"gone\"\n[contexts.a]\nserver = \"s\"\ntoken = \"wmt_a\"\n");
    EXPECT_EQ(run({"context", "list"}).out, "CURRENT  NAME  SERVER\n         a     s\n");

    dir.write("conf/config.toml", "current = [");
    Outcome bad = run({"context", "list"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err.rfind("error: reading " + env.config_path.string() + ": ", 0), 0u);
}

}  // namespace
}  // namespace wm::commands
