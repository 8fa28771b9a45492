#include "wm/commands/arg_helpers.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <limits>

#include "wm/commands/command_errors.hpp"
#include "wm/commands/object_segment.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"

namespace wm::commands {

namespace {

// The bytes of a file, or the I/O error's text. Reading stops once more than
// `max_bytes` came, so that the caller can tell a file that is too large.
Result<std::string> read_file_bytes(const std::filesystem::path& path,
                                    std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max()) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(last_io_error_text());
    std::string bytes;
    char buffer[65536];
    while (bytes.size() <= max_bytes) {
        const std::uint64_t left = max_bytes - bytes.size();  // one byte more shows that the file is larger
        const std::size_t wanted = left >= sizeof buffer ? sizeof buffer : static_cast<std::size_t>(left) + 1;
        ssize_t n = ::read(fd, buffer, wanted);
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

std::optional<std::string> read_file_at_most(const std::filesystem::path& path, std::uint64_t max_bytes) {
    Result<std::string> bytes = read_file_bytes(path, max_bytes);
    if (!bytes) throw io_error_at_path(path.string(), bytes.error());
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
