#include "curl_library.hpp"

#include "wm/core/shared_library.hpp"

namespace wm::api::detail {

const CurlLibrary& curl_library() {
    auto loaded = load_library_once<CurlLibrary>(
        "the HTTP library", "libcurl.so.4", [](SharedLibrary& library, CurlLibrary& f) {
#define WM_CURL_RESOLVE(name) library.resolve("curl_" #name, f.name);
            WM_CURL_FUNCTIONS(WM_CURL_RESOLVE)
#undef WM_CURL_RESOLVE
            if (library.ok() && f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) library.fail("its initialisation failed");
        });
    return *std::move(loaded).or_throw();
}

}  // namespace wm::api::detail
