// Filebeat and Winlogbeat files: any text gives a layer whose documents read
// back as TOML, or an error. Never a crash.
#include <vector>

#include "fuzz_support.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/beats/beats.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace beats = wm::importers::beats;
    const std::string_view text = wm::fuzz::text_of(data, size);
    if (!wm::utf8::is_valid(text)) return 0;  // the importer reads UTF-8 files only
    const wm::importers::ImportOptions options;
    wm::TomlReadOptions read;
    read.limits.max_bytes = read.limits.max_string_bytes = 64u << 20;
    read.limits.max_keys = 10'000'000;
    read.limits.max_depth = 256;
    for (beats::BeatKind kind : {beats::BeatKind::Filebeat, beats::BeatKind::Winlogbeat}) {
        // The text as the main file and as its one input file.
        const std::vector<beats::BeatsSource> sources = {
            {"filebeat.yml", std::string(text), {{"inputs.d/a.yml", std::string(text)}}}};
        auto layer = beats::assemble_beats_layer(kind, "host", sources, options);
        if (!layer.ok()) continue;
        wm::fuzz::check(wm::read_toml(layer->text, read).ok(), "a layer text that does not read back");
        for (const wm::importers::ImportedFile& file : layer->files)
            wm::fuzz::check(wm::read_toml(file.text, read).ok(), "a route or secret text that does not read back");
    }
    return 0;
}
