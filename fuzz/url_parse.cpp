// URLs: any text gets an answer, never a crash. A refusal reads "invalid URL:
// why" without a control character; an accepted URL serializes to ASCII
// without controls, reads back to the same URL, and keeps doing so after its
// port is changed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wm/core/url.hpp"

namespace {

[[noreturn]] void broken(const char* what, std::string_view text) {
    std::fprintf(stderr, "fuzz check failed: %s: %.*s\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

bool printable_ascii(std::string_view text, bool allow_space) {
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b >= 0x7F || (b == 0x20 && !allow_space)) return false;
    }
    return true;
}

void reads_back(const wm::Url& url) {
    const std::string text = url.serialize();
    // Only an opaque path keeps its spaces.
    if (!printable_ascii(text, url.has_opaque_path())) broken("a serialization with a control or non-ASCII byte", text);
    auto again = wm::Url::parse(text);
    if (!again) broken("a serialization that does not parse", text);
    if (again->serialize() != text) broken("a serialization that reads back changed", text);
    if (again->host_text() != url.host_text() || again->port() != url.port()) broken("a host or port lost", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto url = wm::Url::parse(text);
    if (!url) {
        const std::string error = url.error().full_text();
        if (error.rfind("invalid URL: ", 0) != 0 || !printable_ascii(error, true)) broken("a refusal", error);
        return 0;
    }
    if (url->is_special() && !printable_ascii(url->host_text(), false)) broken("a special host", url->host_text());
    reads_back(*url);
    if (url->set_port(8444)) {
        if (url->port() != 8444) broken("a port that was not set", url->serialize());
        reads_back(*url);
    }
    (void)url->origin();
    return 0;
}
