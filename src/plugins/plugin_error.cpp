#include "wm/plugins/plugin_error.hpp"

#include <cstring>

#include "sha256.hpp"

namespace wm::plugins {

ModuleId ModuleId::of(std::span<const std::uint8_t> bytes) {
    ModuleId id;
    detail::sha256(bytes.data(), bytes.size(), id.digest.data());
    return id;
}

std::string ModuleId::text() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    for (std::uint8_t b : digest) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
    return out;
}

std::string ModuleId::debug_text() const { return "ModuleId(" + text() + ")"; }

std::size_t ModuleIdHash::operator()(const ModuleId& id) const noexcept {
    // The digest is already uniformly spread; its first bytes serve as the hash.
    std::size_t h = 0;
    std::memcpy(&h, id.digest.data(), sizeof h);
    return h;
}

std::string short_duration_text(const Duration& duration) {
    // Integer part, fraction (below `unit`) and the unit's suffix.
    std::uint64_t whole = 0;
    std::uint64_t fraction = 0;
    std::uint64_t unit = 1;
    const char* suffix = "ns";
    if (duration.seconds > 0) {
        whole = duration.seconds;
        fraction = duration.nanos;
        unit = 1'000'000'000;
        suffix = "s";
    } else if (duration.nanos >= 1'000'000) {
        whole = duration.nanos / 1'000'000;
        fraction = duration.nanos % 1'000'000;
        unit = 1'000'000;
        suffix = "ms";
    } else if (duration.nanos >= 1'000) {
        whole = duration.nanos / 1'000;
        fraction = duration.nanos % 1'000;
        unit = 1'000;
        suffix = "µs";
    } else {
        whole = duration.nanos;
    }
    std::string out = std::to_string(whole);
    if (fraction != 0) {
        std::string digits;
        for (std::uint64_t step = unit / 10; step > 0; step /= 10) {
            digits.push_back(static_cast<char>('0' + (fraction / step) % 10));
        }
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        out += '.';
        out += digits;
    }
    return out + suffix;
}

PluginError PluginError::compile(std::string text) {
    PluginError e(Kind::Compile);
    e.detail_ = std::move(text);
    return e;
}

PluginError PluginError::not_loaded(const ModuleId& id) {
    PluginError e(Kind::NotLoaded);
    e.module_id_ = id;
    return e;
}

PluginError PluginError::instantiate(std::string text) {
    PluginError e(Kind::Instantiate);
    e.detail_ = std::move(text);
    return e;
}

PluginError PluginError::timeout(const Duration& limit) {
    PluginError e(Kind::Timeout);
    e.limit_ = limit;
    return e;
}

PluginError PluginError::out_of_fuel() { return PluginError(Kind::OutOfFuel); }

PluginError PluginError::exit(std::int32_t code, std::string stderr_text) {
    PluginError e(Kind::Exit);
    e.exit_code_ = code;
    e.stderr_ = std::move(stderr_text);
    return e;
}

PluginError PluginError::trap(std::string message, std::string stderr_text) {
    PluginError e(Kind::Trap);
    e.detail_ = std::move(message);
    e.stderr_ = std::move(stderr_text);
    return e;
}

PluginError PluginError::invalid_request(std::string text) {
    PluginError e(Kind::InvalidRequest);
    e.detail_ = std::move(text);
    return e;
}

PluginError PluginError::rejected(std::string text) {
    PluginError e(Kind::Rejected);
    e.detail_ = std::move(text);
    return e;
}

PluginError PluginError::response(std::string text) {
    PluginError e(Kind::Response);
    e.detail_ = std::move(text);
    return e;
}

PluginError PluginError::cache(std::filesystem::path path, std::string source_text) {
    PluginError e(Kind::Cache);
    e.path_ = std::move(path);
    e.detail_ = std::move(source_text);
    return e;
}

std::string PluginError::text() const {
    switch (kind_) {
        case Kind::Compile: return "compiling the module: " + detail_;
        case Kind::NotLoaded: return "module " + module_id_.text() + " is not loaded";
        case Kind::Instantiate: return "instantiating the module: " + detail_;
        case Kind::Timeout: return "the module ran longer than " + short_duration_text(limit_);
        case Kind::OutOfFuel: return "the module ran out of fuel";
        case Kind::Exit: return "the module exited with code " + std::to_string(exit_code_) + ": " + stderr_;
        case Kind::Trap: return "the module trapped: " + detail_ + "; stderr: " + stderr_;
        case Kind::InvalidRequest: return "invalid request: " + detail_;
        case Kind::Rejected: return detail_;
        case Kind::Response: return "invalid module response: " + detail_;
        case Kind::Cache: return "module cache " + path_.string() + ": " + detail_;
    }
    return detail_;
}

Error PluginError::to_error() const {
    auto payload = std::make_shared<const PluginError>(*this);
    if (kind_ == Kind::Cache) return Error(detail_, payload).wrap("module cache " + path_.string());
    return Error(text(), payload);
}

}  // namespace wm::plugins
