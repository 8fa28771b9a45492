#include "wm/commands/arg_helpers.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "wm/commands/command_errors.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"

namespace wm::commands {

namespace {

// The bytes of a file, or the I/O error's text.
Result<std::string> read_file_bytes(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(last_io_error_text());
    std::string bytes;
    char buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::string text = last_io_error_text();
            ::close(fd);
            return fail(std::move(text));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace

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
    Result<std::string> bytes = read_file_bytes(path);
    if (!bytes) throw io_error_at_path(path.string(), bytes.error());
    if (!utf8::is_valid(*bytes)) throw io_error_at_path(path.string(), "stream did not contain valid UTF-8");
    return std::move(bytes).value();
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
