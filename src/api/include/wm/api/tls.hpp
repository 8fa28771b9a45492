#pragma once
// TLS set-up of the HTTP client: extra CA certificates trusted in addition to
// the system's trust store (never instead of it), and an optional client
// certificate with its key. The files are read and checked here, when the
// client is built, so that a bad file fails before any request.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>

namespace wm::api {

struct TlsMaterial;  // parsed certificates and key (OpenSSL objects)

class TlsConfig {
public:
    std::size_t extra_root_count() const;
    bool has_identity() const;

    // Adds the extra roots to the store of an OpenSSL SSL_CTX and installs the
    // identity; false when OpenSSL refuses.
    bool apply_to_ssl_ctx(void* ssl_ctx) const;

private:
    friend TlsConfig client_config_with_tls(const std::optional<std::filesystem::path>&,
                                            const std::optional<std::filesystem::path>&,
                                            const std::optional<std::filesystem::path>&);
    std::shared_ptr<const TlsMaterial> material_;
};

// Errors: "reading {path}" around the system's error; "{path} holds no PEM
// certificate" (with the parser's error when a block is malformed); "a client
// certificate needs both the certificate and the key"; "the client certificate
// and key" around the TLS layer's error.
TlsConfig client_config_with_tls(const std::optional<std::filesystem::path>& ca_file,
                                 const std::optional<std::filesystem::path>& cert_file,
                                 const std::optional<std::filesystem::path>& key_file);

}  // namespace wm::api
