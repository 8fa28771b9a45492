#include "curl_library.hpp"

#include <dlfcn.h>

#include <optional>
#include <string>

#include "wm/core/error.hpp"

namespace wm::api::detail {

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
    CurlLibrary functions{};
    std::optional<std::string> failure;
};

template <class Function>
void resolve(void* handle, const char* name, Function& function, std::optional<std::string>& failure) {
    if (failure) return;
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        failure = std::string("no symbol ") + name;
        return;
    }
    function = reinterpret_cast<Function>(symbol);
}

Loaded load() {
    Loaded loaded;
    // Never closed: the library stays for the life of the process.
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        loaded.failure = reason != nullptr ? reason : "unknown error";
        return loaded;
    }
    CurlLibrary& f = loaded.functions;
    std::optional<std::string>& failure = loaded.failure;
#define WM_CURL_RESOLVE(name) resolve(handle, "curl_" #name, f.name, failure);
    WM_CURL_FUNCTIONS(WM_CURL_RESOLVE)
#undef WM_CURL_RESOLVE
    if (!failure && f.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) failure = "its initialisation failed";
    return loaded;
}

}  // namespace

const CurlLibrary& curl_library() {
    // Built once (thread-safe) and never destroyed: a client torn down at exit
    // still finds its cleanup functions.
    static const Loaded& loaded = *new Loaded(load());
    if (loaded.failure) {
        throw Error(std::string("the HTTP library ") + kLibraryName + " cannot be loaded: " + *loaded.failure);
    }
    return loaded.functions;
}

}  // namespace wm::api::detail
