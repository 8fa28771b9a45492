#include <httplib.h>

#include <gtest/gtest.h>

#include <thread>

#include "error_text.hpp"
#include "raw_http_server.hpp"
#include "temp_dir.hpp"
#include "test_certs.hpp"
#include "wm/api/http_client.hpp"
#include "wm/api/tls.hpp"
#include "wm/core/error.hpp"

namespace wm::api {
namespace {

using testing::TempDir;
using testing::TestPki;

using testing::error_text;

const Error* cause_of(const std::function<void()>& f, std::string& message) {
    static std::optional<Error> kept;
    try {
        f();
    } catch (const Error& e) {
        kept = e;
        message = e.message();
        return kept->cause();
    }
    message = "<no error>";
    return nullptr;
}

// One loopback HTTPS server on its own thread.
class TlsServer {
public:
    TlsServer(const TestPki& pki, bool require_client_cert) {
        testing::clear_proxy_environment();
        X509_STORE* client_cas = nullptr;
        if (require_client_cert) {
            client_cas = X509_STORE_new();
            X509_STORE_add_cert(client_cas, pki.ca.cert);
        }
        server_ = std::make_unique<httplib::SSLServer>(pki.server.cert, pki.server.key, client_cas);
        // The handshake waits on the client, which is slow in sanitized builds on a busy machine.
        server_->set_read_timeout(60, 0);
        server_->Get("/api/v1/me", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("{\"auth\":\"" + req.get_header_value("authorization") + "\"}", "application/json");
        });
        server_->Post("/agent/v1/vector/enroll", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"enrolled\":true}", "application/json");
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TlsServer() {
        server_->stop();
        thread_.join();
    }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port_); }

private:
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::thread thread_;
};

struct TlsFixture : ::testing::Test {
    TestPki pki;
    TempDir dir;
};

TEST_F(TlsFixture, CaFileIsTrustedInAdditionToTheSystemStore) {
    auto ca = dir.write("ca.pem", pki.other_ca.cert_pem() + pki.ca.cert_pem() + pki.client.key_pem());
    auto config = client_config_with_tls(ca, std::nullopt, std::nullopt);
    EXPECT_EQ(config.extra_root_count(), 2u);
    EXPECT_FALSE(config.has_identity());
    EXPECT_EQ(client_config_with_tls(std::nullopt, std::nullopt, std::nullopt).extra_root_count(), 0u);

    TlsServer server(pki, false);
    auto client = HttpClient::create(server.url(), "wmt_t", ca);
    auto response = client->send(ApiRequest(ApiMethod::GET, "/api/v1/me"));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"auth":"Bearer wmt_t"})");
    // The connection is pooled: a second request works the same.
    EXPECT_EQ(client->send(ApiRequest(ApiMethod::GET, "/api/v1/me")).status, 200);
}

TEST_F(TlsFixture, UnknownIssuerNamesTheCertificate) {
    TlsServer server(pki, false);
    auto other = dir.write("other.pem", pki.other_ca.cert_pem());
    for (auto ca : {std::optional<std::filesystem::path>(), std::optional<std::filesystem::path>(other)}) {
        auto client = HttpClient::create(server.url(), "wmt_t", ca);
        auto text = error_text([&] { client->send(ApiRequest(ApiMethod::GET, "/api/v1/me")); });
        EXPECT_TRUE(text.starts_with("GET " + server.url() + "/api/v1/me: ")) << text;
        EXPECT_NE(text.find("certificate"), std::string::npos) << text;
    }
}

TEST_F(TlsFixture, ClientCertificateForAgentRequests) {
    TlsServer server(pki, true);
    auto ca = dir.write("ca.pem", pki.ca.cert_pem());
    // No line break at the end of the certificate file: one is put between the files.
    std::string cert_text = pki.client.cert_pem() + pki.ca.cert_pem();
    cert_text.pop_back();
    auto cert = dir.write("client.pem", cert_text);
    auto key = dir.write("client.key", pki.client.key_pem());
    auto client = HttpClient::create("https://127.0.0.1:1", "wmt_t", ca);

    ApiRequest enroll(ApiMethod::POST, "/agent/v1/vector/enroll");
    enroll.agent_target = AgentTarget{server.url(), ClientIdentity{cert.string(), key.string()}};
    auto response = client->send(enroll);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, R"({"enrolled":true})");

    ApiRequest anonymous(ApiMethod::POST, "/agent/v1/vector/enroll");
    anonymous.agent_target = AgentTarget{server.url(), std::nullopt};
    EXPECT_THROW(client->send(anonymous), Error);
}

TEST_F(TlsFixture, CaFileErrors) {
    auto empty = dir.write("empty.pem", "");
    auto key_only = dir.write("key.pem", pki.client.key_pem());
    auto text = dir.write("text.pem", "just text\n");
    for (const auto& path : {empty, key_only, text}) {
        std::string message;
        const Error* cause = cause_of([&] { client_config_with_tls(path, std::nullopt, std::nullopt); }, message);
        EXPECT_EQ(message, path.string() + " holds no PEM certificate");
        EXPECT_EQ(cause, nullptr);
    }
    auto broken = dir.write("broken.pem", "-----BEGIN CERTIFICATE-----\n!!!!\n-----END CERTIFICATE-----\n");
    std::string message;
    const Error* cause = cause_of([&] { client_config_with_tls(broken, std::nullopt, std::nullopt); }, message);
    EXPECT_EQ(message, broken.string() + " holds no PEM certificate");
    EXPECT_NE(cause, nullptr);

    auto missing = dir / "missing.pem";
    EXPECT_TRUE(error_text([&] { HttpClient::create("https://x", "t", missing); })
                    .starts_with("reading " + missing.string() + ": "));
}

TEST_F(TlsFixture, IdentityErrors) {
    auto cert = dir.write("c.pem", pki.client.cert_pem());
    auto key = dir.write("k.pem", pki.client.key_pem());
    auto wrong_key = dir.write("w.pem", pki.server.key_pem());
    auto bad_ca = dir.write("bad-ca.pem", "");
    EXPECT_EQ(error_text([&] { client_config_with_tls(std::nullopt, cert, std::nullopt); }),
              "a client certificate needs both the certificate and the key");
    EXPECT_EQ(error_text([&] { client_config_with_tls(std::nullopt, std::nullopt, dir / "nope"); }),
              "a client certificate needs both the certificate and the key");
    EXPECT_TRUE(client_config_with_tls(std::nullopt, cert, key).has_identity());
    for (const auto& pair : std::vector<std::pair<std::filesystem::path, std::filesystem::path>>{
             {cert, wrong_key}, {key, key}, {cert, cert}}) {
        EXPECT_TRUE(error_text([&] { client_config_with_tls(std::nullopt, pair.first, pair.second); })
                        .starts_with("the client certificate and key: "));
    }
    // The CA file is looked at first.
    EXPECT_EQ(error_text([&] { client_config_with_tls(bad_ca, cert, wrong_key); }),
              bad_ca.string() + " holds no PEM certificate");
}

}  // namespace
}  // namespace wm::api
