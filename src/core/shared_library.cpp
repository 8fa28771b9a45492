#include "wm/core/shared_library.hpp"

#include <dlfcn.h>

#include <utility>

namespace wm {

SharedLibrary::SharedLibrary(std::string role, std::string soname)
    : role_(std::move(role)), soname_(std::move(soname)) {
    handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        failure_ = reason != nullptr ? reason : "unknown error";
    }
}

void* SharedLibrary::find(const char* name) {
    if (failure_) return nullptr;
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) failure_ = std::string("no symbol ") + name;
    return symbol;
}

void SharedLibrary::fail(std::string reason) {
    if (!failure_) failure_ = std::move(reason);
}

Expected<void> SharedLibrary::status() const {
    if (!failure_) return {};
    return Error(role_ + " " + soname_ + " cannot be loaded: " + *failure_);
}

}  // namespace wm
