#include "wm/api/tls.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_io.hpp"
#include "wm/core/error.hpp"
#include "wm/core/shared_library.hpp"

namespace wm::api {

namespace {

// OpenSSL is opened when certificates are first read (or when libcurl, which
// loads the same libssl.so.3 and libcrypto.so.3, hands us its SSL_CTX), not at
// start-up. Its header macros and inline functions expand to these:
// OPENSSL_free is CRYPTO_free, SSL_CTX_add1_chain_cert is SSL_CTX_ctrl, and
// ERR_GET_LIB and ERR_GET_REASON are inline.
#define WM_CRYPTO_FUNCTIONS(X) \
    X(ERR_get_error)           \
    X(ERR_peek_last_error)     \
    X(ERR_clear_error)         \
    X(ERR_reason_error_string) \
    X(BIO_new_mem_buf)         \
    X(BIO_free)                \
    X(PEM_read_bio)            \
    X(CRYPTO_free)             \
    X(d2i_X509)                \
    X(d2i_AutoPrivateKey)      \
    X(X509_free)               \
    X(EVP_PKEY_free)           \
    X(X509_STORE_add_cert)     \
    X(X509_check_private_key)

#define WM_SSL_FUNCTIONS(X)       \
    X(SSL_CTX_get_cert_store)     \
    X(SSL_CTX_use_certificate)    \
    X(SSL_CTX_use_PrivateKey)     \
    X(SSL_CTX_ctrl)

#define WM_TLS_MEMBER(name) decltype(&::name) name = nullptr;
#define WM_TLS_RESOLVE(name) library.resolve(#name, f.name);

struct CryptoLibrary {
    WM_CRYPTO_FUNCTIONS(WM_TLS_MEMBER)
};

struct SslLibrary {
    WM_SSL_FUNCTIONS(WM_TLS_MEMBER)
};

Expected<const CryptoLibrary*> load_crypto() {
    return load_library_once<CryptoLibrary>("the cryptography library", "libcrypto.so.3",
                                            [](SharedLibrary& library, CryptoLibrary& f) {
                                                WM_CRYPTO_FUNCTIONS(WM_TLS_RESOLVE)
                                            });
}

Expected<const SslLibrary*> load_ssl() {
    return load_library_once<SslLibrary>("the TLS library", "libssl.so.3",
                                         [](SharedLibrary& library, SslLibrary& f) {
                                             WM_SSL_FUNCTIONS(WM_TLS_RESOLVE)
                                         });
}

#undef WM_TLS_RESOLVE
#undef WM_TLS_MEMBER

// libcrypto's functions; throws when it cannot be loaded.
const CryptoLibrary& crypto() { return *load_crypto().or_throw(); }

struct X509Free {
    void operator()(X509* x) const { crypto().X509_free(x); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { crypto().EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// The reasons of OpenSSL's error queue, oldest first; the queue is emptied.
std::string take_openssl_errors() {
    const CryptoLibrary& f = crypto();
    std::string text;
    while (unsigned long code = f.ERR_get_error()) {
        const char* reason = f.ERR_reason_error_string(code);
        if (!text.empty()) text += "; ";
        text += reason != nullptr ? reason : ("error " + std::to_string(code));
    }
    return text.empty() ? "unknown error" : text;
}

struct PemBlock {
    std::string name;
    std::vector<unsigned char> data;
};

// Every PEM block of `text`, in order. Text between blocks is skipped; a block
// that cannot be decoded throws the parser's message as a plain error.
std::vector<PemBlock> read_pem_blocks(const std::string& text) {
    const CryptoLibrary& f = crypto();
    std::vector<PemBlock> blocks;
    f.ERR_clear_error();
    BIO* bio = f.BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    if (bio == nullptr) throw Error(take_openssl_errors());
    for (;;) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        if (f.PEM_read_bio(bio, &name, &header, &data, &length) != 1) {
            unsigned long code = f.ERR_peek_last_error();
            bool end = ERR_GET_LIB(code) == ERR_LIB_PEM && ERR_GET_REASON(code) == PEM_R_NO_START_LINE;
            if (end) {
                f.ERR_clear_error();
                break;
            }
            f.BIO_free(bio);
            throw Error(take_openssl_errors());
        }
        PemBlock block;
        block.name = name;
        block.data.assign(data, data + length);
        f.CRYPTO_free(name, OPENSSL_FILE, OPENSSL_LINE);
        f.CRYPTO_free(header, OPENSSL_FILE, OPENSSL_LINE);
        f.CRYPTO_free(data, OPENSSL_FILE, OPENSSL_LINE);
        blocks.push_back(std::move(block));
    }
    f.BIO_free(bio);
    return blocks;
}

X509Ptr decode_certificate(const PemBlock& block) {
    const unsigned char* p = block.data.data();
    X509Ptr cert(crypto().d2i_X509(nullptr, &p, static_cast<long>(block.data.size())));
    if (!cert) throw Error(take_openssl_errors());
    return cert;
}

}  // namespace

struct TlsMaterial {
    std::vector<X509Ptr> roots;
    std::vector<X509Ptr> chain;  // client certificate first
    KeyPtr key;
};

std::size_t TlsConfig::extra_root_count() const { return material_ ? material_->roots.size() : 0; }

bool TlsConfig::has_identity() const { return material_ && material_->key != nullptr; }

bool TlsConfig::apply_to_ssl_ctx(void* ssl_ctx) const {
    if (!material_) return true;
    // Loaded already: the material was read through libcrypto, and libcurl,
    // which made the SSL_CTX, loaded libssl.so.3.
    auto crypto_library = load_crypto();
    auto ssl_library = load_ssl();
    if (!crypto_library || !ssl_library) return false;
    const CryptoLibrary& c = **crypto_library;
    const SslLibrary& s = **ssl_library;
    auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
    X509_STORE* store = s.SSL_CTX_get_cert_store(ctx);
    for (const auto& root : material_->roots) {
        // A certificate already in the store is not an error.
        c.X509_STORE_add_cert(store, root.get());
    }
    bool ok = true;
    if (material_->key) {
        ok = s.SSL_CTX_use_certificate(ctx, material_->chain.front().get()) == 1;
        for (std::size_t i = 1; ok && i < material_->chain.size(); ++i) {
            // SSL_CTX_add1_chain_cert
            ok = s.SSL_CTX_ctrl(ctx, SSL_CTRL_CHAIN_CERT, 1, material_->chain[i].get()) == 1;
        }
        ok = ok && s.SSL_CTX_use_PrivateKey(ctx, material_->key.get()) == 1;
    }
    c.ERR_clear_error();
    return ok;
}

TlsConfig client_config_with_tls(const std::optional<std::filesystem::path>& ca_file,
                                 const std::optional<std::filesystem::path>& cert_file,
                                 const std::optional<std::filesystem::path>& key_file) {
    auto material = std::make_shared<TlsMaterial>();

    if (ca_file) {
        std::string text = detail::read_whole_file(*ca_file);
        const std::string no_certificate = detail::display_path(*ca_file) + " holds no PEM certificate";
        try {
            for (const PemBlock& block : read_pem_blocks(text)) {
                if (block.name == "CERTIFICATE") material->roots.push_back(decode_certificate(block));
            }
        } catch (const Error& parser) {
            throw parser.wrap(no_certificate);
        }
        if (material->roots.empty()) throw Error(no_certificate);
    }

    if (cert_file.has_value() != key_file.has_value()) {
        throw Error("a client certificate needs both the certificate and the key");
    }
    if (cert_file) {
        std::string text = detail::read_whole_file(*cert_file);
        text += '\n';
        text += detail::read_whole_file(*key_file);
        try {
            for (const PemBlock& block : read_pem_blocks(text)) {
                if (block.name == "CERTIFICATE") {
                    material->chain.push_back(decode_certificate(block));
                } else if (!material->key && (block.name == "PRIVATE KEY" || block.name == "RSA PRIVATE KEY" ||
                                              block.name == "EC PRIVATE KEY")) {
                    const unsigned char* p = block.data.data();
                    material->key.reset(crypto().d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(block.data.size())));
                    if (!material->key) throw Error(take_openssl_errors());
                }
            }
            if (material->chain.empty()) throw Error("no certificate in the certificate file");
            if (!material->key) throw Error("no supported private key in the key file");
            if (crypto().X509_check_private_key(material->chain.front().get(), material->key.get()) != 1) {
                crypto().ERR_clear_error();
                throw Error("the private key does not belong to the certificate");
            }
        } catch (const Error& parser) {
            throw parser.wrap("the client certificate and key");
        }
    }

    TlsConfig config;
    if (!material->roots.empty() || material->key) config.material_ = std::move(material);
    return config;
}

}  // namespace wm::api
