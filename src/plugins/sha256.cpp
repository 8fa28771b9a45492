#include "sha256.hpp"

#include <openssl/sha.h>

#include "wm/core/shared_library.hpp"

namespace wm::plugins::detail {

namespace {

struct Sha256Library {
    decltype(&::SHA256) SHA256 = nullptr;
};

}  // namespace

void sha256(const std::uint8_t* data, std::size_t size, std::uint8_t* digest) {
    const Sha256Library& f = *load_library_once<Sha256Library>("the cryptography library", "libcrypto.so.3",
                                                               [](SharedLibrary& library, Sha256Library& t) {
                                                                   library.resolve("SHA256", t.SHA256);
                                                               })
                                  .or_throw();
    f.SHA256(data, size, digest);
}

}  // namespace wm::plugins::detail
