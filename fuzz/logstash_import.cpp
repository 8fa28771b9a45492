// Logstash pipelines through the whole importer: any UTF-8 text gives a layer or an
// error, never a crash. A layer's document and its Secret documents always
// read back as TOML, and its instance keys are unique and sorted.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "wm/core/toml_text.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/logstash/importer.hpp"

namespace ls = wm::importers::logstash;

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!wm::utf8::is_valid(text)) return 0;  // the importer reads UTF-8 files only
    ls::LogstashImportState state;
    auto layer = ls::import_logstash_file(state, "p.conf", text, wm::importers::ImportOptions{}, size % 2 == 0);
    if (!layer) return 0;
    if (!wm::read_toml(layer->text).ok()) broken("a layer document that is not TOML");
    const auto& keys = layer->instances;
    if (keys.empty()) broken("a layer without instances");
    if (!std::is_sorted(keys.begin(), keys.end()) || std::adjacent_find(keys.begin(), keys.end()) != keys.end()) {
        broken("instance keys not sorted or not unique");
    }
    for (const auto& file : layer->files) {
        if (!wm::read_toml(file.text).ok()) broken("a Secret document that is not TOML");
    }
    return 0;
}
