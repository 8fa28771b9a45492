#pragma once
// The full text of the wm::Error that `f` throws, or "<no error>".

#include <functional>
#include <string>

#include "wm/core/error.hpp"

namespace wm::api::testing {

inline std::string error_text(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.full_text();
    }
    return "<no error>";
}

}  // namespace wm::api::testing
