#pragma once
// The local files that go into one plug-in request (the parser configuration
// or the VRL program, samples, events, tables) are read only as far as the
// request can hold them: the plug-in host refuses a request larger than its
// limit, so a larger file is refused before it is read whole. A sample counts
// with its Base64 length.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace wm::commands::tools {

class RequestBudget {
public:
    enum class Form { Text, Base64 };
    struct File {
        std::filesystem::path path;
        Form form = Form::Text;
    };

    // The plug-in host's request limit.
    RequestBudget();
    explicit RequestBudget(std::uint64_t limit) : limit_(limit) {}

    // Adds up the files' present sizes before any is read; files that cannot
    // be looked at count as empty (reading them reports why). Throws "{path}:
    // the files make the request larger than {limit} bytes" naming the file
    // that crosses the limit.
    void check_sizes(const std::vector<File>& files) const;

    // The file as UTF-8 text or as bytes, counted against what is left; the
    // same error when it does not fit (a file may have grown, or be a pipe).
    // Read errors as read_text_file gives them.
    std::string read_text(const std::filesystem::path& path);
    std::string read_bytes(const std::filesystem::path& path);

private:
    [[noreturn]] void refuse(const std::filesystem::path& path) const;
    void take(const std::filesystem::path& path, std::uint64_t cost);

    std::uint64_t limit_;
    std::uint64_t used_ = 0;
};

// What `bytes` bytes cost in Base64.
std::uint64_t base64_length(std::uint64_t bytes);

}  // namespace wm::commands::tools
