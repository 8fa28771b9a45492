// The configuration file: any bytes in the file give a configuration or an
// error, and a configuration that loads must load back equal from the text
// it saves.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.hpp"
#include "wm/api/config.hpp"
#include "wm/core/error.hpp"

namespace {

// A private directory of this process, removed at exit.
struct PrivateDir {
    std::filesystem::path path;
    PrivateDir() {
        std::string dir = (std::filesystem::temp_directory_path() / "wm-fuzz-config-XXXXXX").string();
        if (::mkdtemp(dir.data()) == nullptr) wm::fuzz::broken("cannot create a temporary directory");
        path = dir;
    }
    ~PrivateDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& config_path() {
    static const PrivateDir dir;
    static const std::filesystem::path path = dir.path / "config.toml";
    return path;
}

void write(std::string_view text) {
    std::ofstream out(config_path(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    wm::fuzz::check(static_cast<bool>(out.flush()), "cannot write the configuration file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write(wm::fuzz::text_of(data, size));
    wm::api::Config config;
    try {
        config = wm::api::Config::load(config_path());
    } catch (const wm::Error&) {
        return 0;
    }
    write(config.to_toml());
    try {
        auto again = wm::api::Config::load(config_path());
        wm::fuzz::check(again == config, "the saved configuration loads as another one");
    } catch (const wm::Error&) {
        wm::fuzz::broken("the saved configuration does not load");
    }
    return 0;
}
