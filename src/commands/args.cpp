#include "wm/commands/args.hpp"

#include <charconv>

namespace wm::commands {

std::string required_value(const cli::ArgMatches& matches, std::string_view id) {
    auto value = matches.get_one(id);
    if (!value) cli::throw_missing_argument(id);
    return std::move(*value);
}

bool ArgValue<bool>::read(const cli::ArgMatches& m, std::string_view id) {
    if (!m.contains(id)) cli::throw_missing_argument(id);
    return m.get_flag(id);
}

namespace {

std::uint32_t uint32_value(const std::string& text, std::string_view id) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return value;
    throw cli::ParseError::raw(cli::ErrorKind::InvalidValue,
                               "invalid value '" + text + "' for '--" + std::string(id) + "'");
}

}  // namespace

std::uint32_t ArgValue<std::uint32_t>::read(const cli::ArgMatches& m, std::string_view id) {
    return uint32_value(required_value(m, id), id);
}

std::optional<std::uint32_t> ArgValue<std::optional<std::uint32_t>>::read(const cli::ArgMatches& m,
                                                                          std::string_view id) {
    if (auto text = m.get_one(id)) return uint32_value(*text, id);
    return std::nullopt;
}

}  // namespace wm::commands
