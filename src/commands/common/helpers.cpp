#include "wm/commands/helpers.hpp"

#include <system_error>

#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"

namespace wm::commands {

std::string owner_or_unowned(const std::optional<std::string>& owner) { return owner.value_or("unowned"); }

std::string telegraf_env_text(const std::optional<std::string>& env, const Json& answer) {
    if (env) return *env;
    auto text = [&](std::string_view key) { return std::string(json::string_member(answer, key).value_or("")); };
    return "TELEGRAF_CONTROLLER_TOKEN=" + text("token") + "\nWENDLEMARCH_INSTANCE_ID=" + text("instance_id") + "\n";
}

std::optional<std::string> absolute_path_text(const std::filesystem::path& base,
                                              const std::optional<std::filesystem::path>& path) {
    if (!path) return std::nullopt;
    std::filesystem::path joined = base / *path;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(joined, ec);
    if (ec) return utf8::lossy(joined.string());
    // Resolve "." and ".." by the text alone: the file need not exist and
    // symbolic links are left as they are.
    absolute = absolute.lexically_normal();
    if (!absolute.has_filename() && absolute != absolute.root_path()) absolute = absolute.parent_path();
    return utf8::lossy(absolute.string());
}

bool is_csv_extension(const std::optional<std::string>& extension) {
    if (!extension || !utf8::is_valid(*extension) || utf8::count_scalars(*extension) != 3) return false;
    std::string_view text = *extension;
    if (text.size() != 3) return false;
    constexpr std::string_view csv = "csv";
    for (std::size_t i = 0; i < 3; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != csv[i]) return false;
    }
    return true;
}

bool is_csv_path(const std::filesystem::path& file) {
    // path::extension() keeps the dot and is empty for ".csv" alone, as a
    // name made only of an extension has none.
    std::string extension = file.extension().string();
    if (extension.empty()) return is_csv_extension(std::nullopt);
    return is_csv_extension(extension.substr(1));
}

std::optional<std::string> upper_case_option(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return unicode::to_upper(*text);
}

std::optional<Json> selector_json_option(const std::optional<LabelSelector>& selector) {
    if (!selector) return std::nullopt;
    return selector->to_json_value();
}

std::optional<Json> path_file_json_entry(const std::optional<std::string>& path,
                                         const std::vector<std::filesystem::path>& written) {
    if (!path) return std::nullopt;
    // The test file comes first and the monitor file second; a shorter list
    // leaves the file text empty rather than reading past the end.
    std::string file = written.size() >= 2 ? utf8::lossy(written[1].string()) : std::string();
    Json entry = Json::object();
    entry["path"] = *path;
    entry["file"] = std::move(file);
    return entry;
}

Json json_or_null(std::string_view body) {
    Expected<Json> value = json::parse(body);
    return value ? std::move(value).value() : Json();
}

}  // namespace wm::commands
