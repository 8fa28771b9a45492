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

namespace wm::api {

namespace {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// The reasons of OpenSSL's error queue, oldest first; the queue is emptied.
std::string take_openssl_errors() {
    std::string text;
    while (unsigned long code = ERR_get_error()) {
        const char* reason = ERR_reason_error_string(code);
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
    std::vector<PemBlock> blocks;
    ERR_clear_error();
    BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    if (bio == nullptr) throw Error(take_openssl_errors());
    for (;;) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        if (PEM_read_bio(bio, &name, &header, &data, &length) != 1) {
            unsigned long code = ERR_peek_last_error();
            bool end = ERR_GET_LIB(code) == ERR_LIB_PEM && ERR_GET_REASON(code) == PEM_R_NO_START_LINE;
            if (end) {
                ERR_clear_error();
                break;
            }
            BIO_free(bio);
            throw Error(take_openssl_errors());
        }
        PemBlock block;
        block.name = name;
        block.data.assign(data, data + length);
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
        blocks.push_back(std::move(block));
    }
    BIO_free(bio);
    return blocks;
}

X509Ptr decode_certificate(const PemBlock& block) {
    const unsigned char* p = block.data.data();
    X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(block.data.size())));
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
    auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    for (const auto& root : material_->roots) {
        // A certificate already in the store is not an error.
        X509_STORE_add_cert(store, root.get());
    }
    bool ok = true;
    if (material_->key) {
        ok = SSL_CTX_use_certificate(ctx, material_->chain.front().get()) == 1;
        for (std::size_t i = 1; ok && i < material_->chain.size(); ++i) {
            ok = SSL_CTX_add1_chain_cert(ctx, material_->chain[i].get()) == 1;
        }
        ok = ok && SSL_CTX_use_PrivateKey(ctx, material_->key.get()) == 1;
    }
    ERR_clear_error();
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
                    material->key.reset(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(block.data.size())));
                    if (!material->key) throw Error(take_openssl_errors());
                }
            }
            if (material->chain.empty()) throw Error("no certificate in the certificate file");
            if (!material->key) throw Error("no supported private key in the key file");
            if (X509_check_private_key(material->chain.front().get(), material->key.get()) != 1) {
                ERR_clear_error();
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
