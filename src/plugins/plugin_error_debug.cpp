#include "wm/plugins/plugin_error_debug.hpp"

#include "wm/core/quoted.hpp"

namespace wm::plugins {

namespace {

std::string one_value(std::string_view name, std::string_view value) {
    return std::string(name) + "(" + std::string(value) + ")";
}

}  // namespace

std::string plugin_error_debug_text(const PluginError& error) {
    using Kind = PluginError::Kind;
    switch (error.kind()) {
        case Kind::Compile: return one_value("Compile", quoted(error.detail()));
        case Kind::NotLoaded: return one_value("NotLoaded", error.module_id().debug_text());
        case Kind::Instantiate: return one_value("Instantiate", quoted(error.detail()));
        case Kind::Timeout: return one_value("Timeout", short_duration_text(error.limit()));
        case Kind::OutOfFuel: return "OutOfFuel";
        case Kind::Exit:
            return "Exit { code: " + std::to_string(error.exit_code()) + ", stderr: " + quoted(error.stderr_text()) +
                   " }";
        case Kind::Trap:
            return "Trap { message: " + quoted(error.detail()) + ", stderr: " + quoted(error.stderr_text()) + " }";
        case Kind::InvalidRequest: return one_value("InvalidRequest", quoted(error.detail()));
        case Kind::Rejected: return one_value("Rejected", quoted(error.detail()));
        case Kind::Response: return one_value("Response", quoted(error.detail()));
        case Kind::Cache:
            return "Cache { path: " + quoted(error.path().string()) + ", source: " + quoted(error.detail()) + " }";
    }
    return {};
}

std::optional<std::string> plugin_error_source_text(const PluginError& error) {
    if (error.kind() == PluginError::Kind::Cache) return error.detail();
    return std::nullopt;
}

}  // namespace wm::plugins
