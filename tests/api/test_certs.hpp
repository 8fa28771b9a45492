#pragma once
// Certificates made by the tests with OpenSSL: a CA, a server certificate for
// 127.0.0.1 and localhost, and a client certificate, as PEM texts and objects.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace wm::api::testing {

// Owns its key and certificate; servers that use them take references of their own.
struct KeyAndCert {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;

    KeyAndCert() = default;
    KeyAndCert(KeyAndCert&& other) noexcept
        : key(std::exchange(other.key, nullptr)), cert(std::exchange(other.cert, nullptr)) {}
    KeyAndCert(const KeyAndCert&) = delete;
    KeyAndCert& operator=(const KeyAndCert&) = delete;
    KeyAndCert& operator=(KeyAndCert&&) = delete;
    ~KeyAndCert() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    std::string cert_pem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        return drain(bio);
    }
    std::string key_pem() const {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        return drain(bio);
    }

private:
    static std::string drain(BIO* bio) {
        char* data = nullptr;
        long n = BIO_get_mem_data(bio, &data);
        std::string out(data, static_cast<std::size_t>(n));
        BIO_free(bio);
        return out;
    }
};

inline void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) std::abort();
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `name`, signed by `issuer` (self-signed when null).
inline KeyAndCert make_cert(const char* name, const KeyAndCert* issuer, bool ca, const char* san = nullptr) {
    static long serial = 1;
    KeyAndCert out;
    out.key = EVP_EC_gen("P-256");
    out.cert = X509_new();
    X509_set_version(out.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(out.cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(out.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(out.cert), 3600L * 24);
    X509_set_pubkey(out.cert, out.key);
    X509_NAME* subject = X509_get_subject_name(out.cert);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1,
                               0);
    X509* issuer_cert = issuer ? issuer->cert : out.cert;
    X509_set_issuer_name(out.cert, X509_get_subject_name(issuer_cert));
    add_extension(out.cert, issuer_cert, NID_basic_constraints, ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
    if (ca) add_extension(out.cert, issuer_cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(out.cert, issuer_cert, NID_subject_key_identifier, "hash");
    if (san != nullptr) add_extension(out.cert, issuer_cert, NID_subject_alt_name, san);
    X509_sign(out.cert, issuer ? issuer->key : out.key, EVP_sha256());
    return out;
}

struct TestPki {
    KeyAndCert ca = make_cert("wm test CA", nullptr, true);
    KeyAndCert server = make_cert("127.0.0.1", &ca, false, "IP:127.0.0.1,DNS:localhost");
    KeyAndCert client = make_cert("agent-1", &ca, false);
    KeyAndCert other_ca = make_cert("other CA", nullptr, true);
};

}  // namespace wm::api::testing
