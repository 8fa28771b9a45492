#include "wm/commands/arg_helpers.hpp"

#include <cstdint>

#include "wm/commands/command_errors.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"

namespace wm::commands {

LabelSelector parse_selector_option(std::string_view text) {
    Result<LabelSelector> selector = LabelSelector::parse(text);
    if (!selector) throw invalid_selector_error(selector.error());
    return std::move(selector).value();
}

std::string path_segment_arg(std::string_view value, std::string_view what) {
    return object_segment(value, what);
}

std::map<std::string, std::string> parse_key_value_args(const std::vector<std::string>& arguments) {
    std::map<std::string, std::string> pairs;
    for (const std::string& argument : arguments) {
        std::size_t eq = argument.find('=');
        if (eq == std::string::npos || eq == 0) throw key_value_format_error(argument);
        pairs.insert_or_assign(argument.substr(0, eq), argument.substr(eq + 1));
    }
    return pairs;
}

std::string read_text_file(const std::filesystem::path& path) {
    Expected<std::string> bytes = read_file_bytes(path);
    if (!bytes) throw io_error_at_path(path.string(), bytes.error().message());
    if (!utf8::is_valid(*bytes)) throw io_error_at_path(path.string(), "stream did not contain valid UTF-8");
    return std::move(bytes).value();
}

std::optional<std::string> read_file_at_most(const std::filesystem::path& path, std::uint64_t max_bytes) {
    Expected<std::string> bytes = read_file_bytes(path, max_bytes);
    if (!bytes) throw io_error_at_path(path.string(), bytes.error().message());
    if (bytes->size() > max_bytes) return std::nullopt;
    return std::move(bytes).value();
}

std::optional<std::string> read_text_file_at_most(const std::filesystem::path& path, std::uint64_t max_bytes) {
    std::optional<std::string> text = read_file_at_most(path, max_bytes);
    if (text && !utf8::is_valid(*text)) throw io_error_at_path(path.string(), "stream did not contain valid UTF-8");
    return text;
}

Json read_json_file(const std::filesystem::path& path) {
    std::string text = read_text_file(path);
    Expected<Json> value = json::parse(text);
    if (!value) throw json_error_at_path(path.string(), value.error().message());
    return std::move(value).value();
}

Result<std::vector<Json>> json_table_rows(std::vector<Json> elements) {
    std::vector<Json> rows;
    rows.reserve(elements.size());
    for (Json& element : elements) {
        if (!element.is_object()) return fail("a JSON table is an array of objects");
        rows.push_back(std::move(element));
    }
    return rows;
}

}  // namespace wm::commands
