#pragma once
// SHA-256 through libcrypto, opened on the first digest rather than linked.

#include <cstddef>
#include <cstdint>

namespace wm::plugins::detail {

// Writes the 32-byte SHA-256 of `data` to `digest`. Throws wm::Error "the
// cryptography library libcrypto.so.3 cannot be loaded: {reason}" when the
// library cannot be loaded.
void sha256(const std::uint8_t* data, std::size_t size, std::uint8_t* digest);

}  // namespace wm::plugins::detail
