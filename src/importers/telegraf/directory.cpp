#include <algorithm>
#include <system_error>
#include <utility>

#include "wm/core/file_read.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/framework/config_files.hpp"
#include "wm/importers/telegraf/telegraf.hpp"

namespace wm::importers::telegraf {

namespace fs = std::filesystem;

namespace {

struct Source {
    std::string name;  // shown to the user and carried as the layer's source
    fs::path file;
};

// The *.conf files of one directory; what cannot be listed or read is skipped.
void list_conf_files(const fs::path& root, const fs::path& directory, std::vector<Source>& out) {
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const fs::path& file = it->path();
        std::error_code type_ec;
        if (!fs::is_regular_file(file, type_ec) || file.extension() != ".conf") continue;
        fs::path relative = file.lexically_relative(root);
        out.push_back(Source{relative_path_text(relative.empty() ? file : relative), file});
    }
}

std::vector<Source> list_sources(const fs::path& path) {
    std::vector<Source> sources;
    std::error_code ec;
    // Anything but a directory is read as one file, so that a missing path or
    // a FIFO fails on reading with the system's reason.
    if (!fs::is_directory(path, ec)) {
        sources.push_back(Source{utf8::lossy(path.filename().string()), path});
        return sources;
    }
    list_conf_files(path, path, sources);
    list_conf_files(path, path / "telegraf.d", sources);
    std::sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
        return a.name != b.name ? a.name < b.name : a.file.native() < b.file.native();
    });
    return sources;
}

std::string_view section_and_plugin(std::string_view key) {
    std::size_t first = key.find('.');
    if (first == std::string_view::npos) return key;
    std::size_t second = key.find('.', first + 1);
    return second == std::string_view::npos ? key : key.substr(0, second);
}

}  // namespace

Expected<std::vector<ImportedLayer>> import_telegraf(const fs::path& path, const ImportOptions& options) {
    std::vector<Source> sources = list_sources(path);
    if (sources.empty()) return Error("no *.conf files in " + display_path(path));

    std::vector<LayerTarget> targets;
    for (const Source& source : sources) {
        std::string name = imported_object_name(source.name, "telegraf");
        std::string layer_path = imported_layer_path(options, name);
        targets.push_back(LayerTarget{std::move(name), std::move(layer_path)});
    }
    dedupe_layer_paths(targets);

    std::vector<ImportedLayer> layers;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        auto text = read_agent_config_file(sources[i].file);
        if (!text) return std::move(text).error();
        auto layer = build_telegraf_layer(sources[i].name, std::move(targets[i].name), std::move(targets[i].path),
                                          *text, options);
        if (!layer) return std::move(layer).error();
        layers.push_back(std::move(layer).value());
    }
    return layers;
}

bool layer_defines_input(std::string_view section_plugin, const ImportedLayer& layer) {
    return std::any_of(layer.instances.begin(), layer.instances.end(),
                       [&](const std::string& key) { return section_and_plugin(key) == section_plugin; });
}

std::size_t report_local_duplicate_inputs(std::vector<ImportedLayer>& imported,
                                          const std::vector<ImportedLayer>& local) {
    std::size_t added = 0;
    for (ImportedLayer& layer : imported) {
        for (const std::string& key : layer.instances) {
            if (key.rfind("inputs.", 0) != 0) continue;
            std::string_view plugin = section_and_plugin(key);
            std::string matches;
            for (const ImportedLayer& other : local) {
                if (!layer_defines_input(plugin, other)) continue;
                if (!matches.empty()) matches += ", ";
                matches += other.source;
            }
            if (matches.empty()) continue;
            layer.warnings.push_back(key + ": " + std::string(plugin) + " is also in the local directory (" + matches +
                                     "); side by side, Telegraf runs both");
            ++added;
        }
    }
    return added;
}

}  // namespace wm::importers::telegraf
