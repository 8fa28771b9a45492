#include "wm/spec/toml_value.hpp"

#include <nlohmann/json.hpp>

#include "wm/core/toml_text.hpp"

namespace wm::spec {

std::variant<Json, SpecSyntaxError> parse_spec_toml(std::string_view text) {
    TomlReadOptions options;
    options.limits = TomlLimits{kMaxSpecFileBytes, kMaxSpecStringBytes, kMaxSpecKeys, kMaxSpecDepth};
    options.date_times = TomlDateTimes::Refuse;
    Expected<Json> value = read_toml(text, options);
    if (value) return std::move(value).value();
    const Error& error = value.error();
    SpecSyntaxError out{error.message(), std::nullopt};
    if (const auto* position = error.find_payload<TomlSyntaxPosition>()) out.line = position->line;
    return out;
}

}  // namespace wm::spec
