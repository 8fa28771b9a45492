#pragma once
// The one failure record of the plug-in host and the module id. Operations
// that can fail return wm::Expected; the error carries the PluginError as its
// payload (PluginError::of finds it), so callers can tell a timeout from a trap.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "wm/core/duration.hpp"
#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"

namespace wm::plugins {

// The SHA-256 digest of a module's bytes.
struct ModuleId {
    std::array<std::uint8_t, 32> digest{};

    static ModuleId of(std::span<const std::uint8_t> bytes);
    // 64 lower-case hexadecimal digits.
    std::string text() const;
    // "ModuleId({text})".
    std::string debug_text() const;

    bool operator==(const ModuleId&) const = default;
};

struct ModuleIdHash {
    std::size_t operator()(const ModuleId& id) const noexcept;
};

// A duration in its short unit form: the largest unit (s, ms, µs, ns) in
// which the value is at least 1, with as many decimals as needed ("5s",
// "1.5s", "250ms").
std::string short_duration_text(const Duration& duration);

class PluginError final : public ErrorPayload {
public:
    enum class Kind {
        Compile,
        NotLoaded,
        Instantiate,
        Timeout,
        OutOfFuel,
        Exit,
        Trap,
        InvalidRequest,
        Rejected,
        Response,
        Cache,
    };

    static PluginError compile(std::string text);
    static PluginError not_loaded(const ModuleId& id);
    static PluginError instantiate(std::string text);
    static PluginError timeout(const Duration& limit);
    static PluginError out_of_fuel();
    static PluginError exit(std::int32_t code, std::string stderr_text);
    static PluginError trap(std::string message, std::string stderr_text);
    static PluginError invalid_request(std::string text);
    static PluginError rejected(std::string text);
    static PluginError response(std::string text);
    // `source_text` is the I/O error's text, e.g. "Permission denied (os error 13)".
    static PluginError cache(std::filesystem::path path, std::string source_text);

    Kind kind() const { return kind_; }
    // The variant's text field: the cause of Compile, Instantiate,
    // InvalidRequest, Rejected and Response, the message of Trap, the I/O
    // error's text of Cache.
    const std::string& detail() const { return detail_; }
    const ModuleId& module_id() const { return module_id_; }  // NotLoaded
    const Duration& limit() const { return limit_; }          // Timeout
    std::int32_t exit_code() const { return exit_code_; }     // Exit
    const std::string& stderr_text() const { return stderr_; }  // Exit, Trap
    const std::filesystem::path& path() const { return path_; }  // Cache

    // The display text, e.g. "the module exited with code 3: bad config".
    std::string text() const;
    // The error carrying this record: the display text; a Cache error keeps
    // its I/O error as the cause ("module cache {path}" around it).
    Error to_error() const;
    // The plug-in failure in the chain of `error`, or null.
    static const PluginError* of(const Error& error) { return error.find_payload<PluginError>(); }

private:
    explicit PluginError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::string detail_;
    ModuleId module_id_;
    Duration limit_;
    std::int32_t exit_code_ = 0;
    std::string stderr_;
    std::filesystem::path path_;
};

}  // namespace wm::plugins
