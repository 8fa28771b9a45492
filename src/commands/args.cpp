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

// The whole text as a number of type N; the parse error otherwise.
template <class N>
N number_value(std::string_view text, std::string_view id) {
    N value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return value;
    throw cli::ParseError::raw(cli::ErrorKind::InvalidValue,
                               "invalid value '" + std::string(text) + "' for '--" + std::string(id) + "'");
}

}  // namespace

std::uint32_t ArgValue<std::uint32_t>::read(const cli::ArgMatches& m, std::string_view id) {
    return number_value<std::uint32_t>(required_value(m, id), id);
}

std::optional<std::uint32_t> ArgValue<std::optional<std::uint32_t>>::read(const cli::ArgMatches& m,
                                                                          std::string_view id) {
    if (auto text = m.get_one(id)) return number_value<std::uint32_t>(*text, id);
    return std::nullopt;
}

template <SignedArgInt I>
I signed_value(std::string_view text, std::string_view id) {
    return number_value<I>(text, id);
}

template std::int32_t signed_value<std::int32_t>(std::string_view, std::string_view);
template std::int64_t signed_value<std::int64_t>(std::string_view, std::string_view);

}  // namespace wm::commands
