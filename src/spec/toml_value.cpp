#include "wm/spec/toml_value.hpp"

#include <nlohmann/json.hpp>

#include "wm/core/toml_text.hpp"

namespace wm::spec {

Expected<Json> read_spec_toml(std::string_view text) {
    TomlReadOptions options;
    options.limits = TomlLimits{kMaxSpecFileBytes, kMaxSpecStringBytes, kMaxSpecKeys, kMaxSpecDepth};
    options.date_times = TomlDateTimes::Refuse;
    return read_toml(text, options);
}

SpecSyntaxError SpecSyntaxError::of(const Error& error) {
    SpecSyntaxError out{error.message(), std::nullopt};
    if (const auto* position = error.find_payload<TomlSyntaxPosition>()) out.line = position->line;
    return out;
}

std::variant<Json, SpecSyntaxError> parse_spec_toml(std::string_view text) {
    Expected<Json> value = read_spec_toml(text);
    if (value) return std::move(value).value();
    return SpecSyntaxError::of(value.error());
}

}  // namespace wm::spec
