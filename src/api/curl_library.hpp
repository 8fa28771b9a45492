#pragma once
// libcurl, loaded when the first request is built rather than when the
// program starts: commands that never reach a server (and --version, --help)
// do not pay for loading its tree of libraries. The library is the system's
// libcurl.so.4, opened once; every call of the HTTP client goes through the
// table below, so there is one code path whether or not a request was made
// before.

#include <curl/curl.h>

namespace wm::api::detail {

// The functions the client calls, each under its name without "curl_".
#define WM_CURL_FUNCTIONS(X) \
    X(global_init)           \
    X(easy_init)             \
    X(easy_cleanup)          \
    X(easy_setopt)           \
    X(easy_perform)          \
    X(easy_getinfo)          \
    X(easy_strerror)         \
    X(share_init)            \
    X(share_setopt)          \
    X(share_cleanup)         \
    X(slist_append)          \
    X(slist_free_all)        \
    X(multi_init)            \
    X(multi_cleanup)         \
    X(multi_add_handle)      \
    X(multi_remove_handle)   \
    X(multi_perform)         \
    X(multi_poll)            \
    X(multi_info_read)       \
    X(multi_strerror)

struct CurlLibrary {
#define WM_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    WM_CURL_FUNCTIONS(WM_CURL_MEMBER)
#undef WM_CURL_MEMBER
};

// The library, loaded and initialised (curl_global_init) on the first call;
// throws wm::Error "the HTTP library {name} cannot be loaded: {reason}" when
// it cannot be, on that call and every later one.
const CurlLibrary& curl_library();

}  // namespace wm::api::detail
