#include "tools/request_budget.hpp"

#include <sys/stat.h>

#include "wm/commands/arg_helpers.hpp"
#include "wm/core/error.hpp"
#include "wm/plugins/host.hpp"

namespace wm::commands::tools {

namespace {

std::uint64_t present_size(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace

std::uint64_t base64_length(std::uint64_t bytes) { return bytes / 3 * 4 + (bytes % 3 == 0 ? 0 : 4); }

RequestBudget::RequestBudget() : limit_(plugins::PluginHostConfig::for_commands(std::nullopt).max_request_bytes) {}

void RequestBudget::refuse(const std::filesystem::path& path) const {
    throw Error(path.string() + ": the files make the request larger than " + std::to_string(limit_) + " bytes");
}

void RequestBudget::take(const std::filesystem::path& path, std::uint64_t cost) {
    if (cost > limit_ - used_) refuse(path);
    used_ += cost;
}

void RequestBudget::check_sizes(const std::vector<File>& files) const {
    std::uint64_t total = 0;
    for (const File& file : files) {
        const std::uint64_t size = present_size(file.path);
        const std::uint64_t cost = file.form == Form::Base64 ? base64_length(size) : size;
        if (cost > limit_ - total) refuse(file.path);
        total += cost;
    }
}

std::string RequestBudget::read_text(const std::filesystem::path& path) {
    std::optional<std::string> text = read_text_file_at_most(path, limit_ - used_);
    if (!text) refuse(path);
    take(path, text->size());
    return std::move(*text);
}

std::string RequestBudget::read_bytes(const std::filesystem::path& path) {
    // The most bytes whose Base64 form fits into what is left.
    const std::uint64_t room = (limit_ - used_) / 4 * 3;
    std::optional<std::string> bytes = read_file_at_most(path, room);
    if (!bytes) refuse(path);
    take(path, base64_length(bytes->size()));
    return std::move(*bytes);
}

}  // namespace wm::commands::tools
