#include "wm/importers/hiera/hiera.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "wm/core/file_read.hpp"
#include "wm/core/json.hpp"
#include "wm/core/selector.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/framework/config_files.hpp"
#include "wm/importers/framework/toml_form.hpp"
#include "wm/importers/framework/yaml.hpp"
#include "wm/importers/telegraf/telegraf.hpp"

namespace wm::importers::hiera {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTelegrafPrefix = "telegraf::";

// Telegraf's [agent] settings, as the part of the key after "telegraf::".
constexpr std::array<std::string_view, 14> kAgentSettings = {
    "interval",          "round_interval", "metric_batch_size", "metric_buffer_limit", "collection_jitter",
    "flush_interval",    "flush_jitter",   "precision",         "debug",               "quiet",
    "logtarget",         "logfile",        "hostname",          "omit_hostname"};

// Top-level sections taken as they are.
constexpr std::array<std::string_view, 5> kSections = {"inputs", "outputs", "processors", "aggregators",
                                                       "global_tags"};

// Sections whose instances add up across levels where Puppet would take one.
constexpr std::array<std::string_view, 4> kPluginSections = {"inputs", "outputs", "processors", "aggregators"};

constexpr std::array<std::string_view, 4> kHostNameVariables = {"fqdn", "clientcert", "networking.fqdn",
                                                                "trusted.certname"};

constexpr std::array<std::string_view, 3> kVariablePrefixes = {"::", "facts.", "trusted.extensions."};

template <std::size_t N>
bool is_one_of(std::string_view text, const std::array<std::string_view, N>& words) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

// --- data directories ---------------------------------------------------------

struct DirectoryId {
    dev_t device;
    ino_t inode;
    bool operator==(const DirectoryId&) const = default;
};

std::optional<DirectoryId> directory_id(const fs::path& dir) {
    struct stat info{};
    if (::stat(dir.c_str(), &info) != 0) return std::nullopt;
    return DirectoryId{info.st_dev, info.st_ino};
}

class DataWalk {
public:
    DataWalk(std::string_view shown, std::vector<std::string>& notes, std::size_t max_directories)
        : shown_(shown), notes_(notes), max_directories_(max_directories) {}

    std::vector<fs::path> files;

    void enter_root(const fs::path& dir) {
        const std::optional<DirectoryId> id = directory_id(dir);
        if (!id) return;
        on_walk_.push_back(*id);
        walk(dir, fs::path(), 0);
        on_walk_.clear();
    }

private:
    void walk(const fs::path& dir, const fs::path& relative, int depth) {
        if (listed_ == max_directories_) {
            add_note(shown_ + ": more than " + std::to_string(max_directories_) + " directories; the rest skipped");
            return;
        }
        ++listed_;
        std::error_code ec;
        fs::directory_iterator it(dir, ec);
        if (ec) return;
        std::vector<fs::path> names;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) break;
            names.push_back(it->path().filename());
        }
        std::sort(names.begin(), names.end(),
                  [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
        for (const fs::path& name : names) {
            const fs::path full = dir / name;
            const fs::path inner = relative.empty() ? name : relative / name;
            std::error_code type_ec;
            if (!fs::is_directory(full, type_ec)) {
                const fs::path extension = name.extension();
                if (extension == ".yaml" || extension == ".yml") files.push_back(inner);
                continue;
            }
            const std::optional<DirectoryId> id = directory_id(full);
            if (!id) continue;
            if (std::find(on_walk_.begin(), on_walk_.end(), *id) != on_walk_.end()) {
                note(inner, "directory loop; skipped");
                continue;
            }
            if (depth >= kMaxDataDirectoryDepth) {
                note(inner, "more than " + std::to_string(kMaxDataDirectoryDepth) + " directories deep; skipped");
                continue;
            }
            on_walk_.push_back(*id);
            walk(full, inner, depth + 1);
            on_walk_.pop_back();
        }
    }

    // Each directory note once per import (the data directory is listed anew
    // for every level).
    void note(const fs::path& relative, const std::string& what) {
        add_note(shown_ + "/" + relative_path_text(relative) + ": " + what);
    }
    void add_note(std::string text) {
        if (std::find(notes_.begin(), notes_.end(), text) == notes_.end()) notes_.push_back(std::move(text));
    }

    std::string shown_;
    std::vector<std::string>& notes_;
    std::size_t max_directories_;
    std::size_t listed_ = 0;
    std::vector<DirectoryId> on_walk_;
};

// --- matching -----------------------------------------------------------------

// Backtracking over (piece, offset inside a literal, text position); a state
// that failed once fails again whatever was captured before it, so failures
// are remembered and no pattern takes more than polynomial time.
class PatternMatch {
public:
    PatternMatch(const std::vector<PathSegment>& pattern, std::string_view text) : pattern_(pattern), text_(text) {}

    std::vector<Capture> captures;

    bool match(std::size_t piece, std::size_t offset, std::size_t pos) {
        if (piece == pattern_.size()) return pos == text_.size();
        const auto state = std::make_tuple(piece, offset, pos);
        if (failed_.count(state) != 0) return false;
        if (step(piece, offset, pos)) return true;
        failed_.insert(state);
        return false;
    }

private:
    // Where the run without '/' that starts at `pos` ends.
    std::size_t segment_end(std::size_t pos) const {
        const std::size_t slash = text_.find('/', pos);
        return slash == std::string_view::npos ? text_.size() : slash;
    }

    bool step(std::size_t piece, std::size_t offset, std::size_t pos) {
        const PathSegment& segment = pattern_[piece];
        const std::string_view rest = text_.substr(pos);
        if (segment.kind == PathSegment::Kind::Variable) {
            const std::size_t end = segment_end(pos);
            for (std::size_t next = pos + 1; next <= end; ++next) {
                captures.push_back(Capture{segment.text, std::string(text_.substr(pos, next - pos))});
                if (match(piece + 1, 0, next)) return true;
                captures.pop_back();
            }
            return false;
        }
        const std::string_view literal = std::string_view(segment.text).substr(offset);
        const std::size_t star = literal.find('*');
        if (star == std::string_view::npos) {
            return rest.starts_with(literal) && match(piece + 1, 0, pos + literal.size());
        }
        const std::string_view before = literal.substr(0, star);
        if (!rest.starts_with(before)) return false;
        const std::size_t from = pos + before.size();
        const std::size_t end = segment_end(from);
        for (std::size_t next = from; next <= end; ++next) {
            if (match(piece, offset + star + 1, next)) return true;
        }
        return false;
    }

    const std::vector<PathSegment>& pattern_;
    std::string_view text_;
    std::set<std::tuple<std::size_t, std::size_t, std::size_t>> failed_;
};

// --- the import ---------------------------------------------------------------

// A data file that gives a layer, before the layer is built: names and paths
// of all of them are made unique first.
struct PendingLayer {
    std::string source;
    std::string toml;
    std::vector<std::string> unknown_keys;
    ImportOptions options;
    LayerTarget target;
};

struct Level {
    std::string name;
    std::string slug;
    std::int64_t precedence = 0;
    fs::path data_dir;
    std::string shown_data_dir;  // the data directory as sources and notes name it
};

Error only_hiera_5() { return Error("hiera.yaml: only Hiera 5 hierarchies are imported"); }

bool is_hiera_5(const Json& root) {
    const Json* version = json::member(root, "version");
    if (version == nullptr) return false;
    if (version->is_number_unsigned()) return version->get<std::uint64_t>() == 5;
    if (version->is_number_integer()) return version->get<std::int64_t>() == 5;
    return false;
}

// The data directory relative to the directory of hiera.yaml when it lies
// below it, else as written.
std::string shown_data_dir(const fs::path& dir, const std::string& datadir) {
    fs::path path(datadir);
    if (path.is_absolute()) {
        const fs::path relative = path.lexically_relative(dir);
        if (!relative.empty() && *relative.begin() != "..") path = relative;
    }
    std::string text = relative_path_text(path.lexically_normal());
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

std::vector<std::string> level_patterns(const Json& entry) {
    std::vector<std::string> patterns;
    for (std::string_view key : {"path", "glob"}) {
        if (auto text = json::string_member(entry, key)) patterns.emplace_back(*text);
    }
    for (std::string_view key : {"paths", "globs"}) {
        const Json* list = json::array_member(entry, key);
        if (list == nullptr) continue;
        for (const Json& element : *list) {
            if (element.is_string()) patterns.push_back(element.get<std::string>());
        }
    }
    return patterns;
}

bool is_skipped_level(const Json& entry) {
    if (json::member(entry, "mapped_paths") != nullptr || json::member(entry, "uri") != nullptr) return true;
    auto data_hash = json::string_member(entry, "data_hash");
    return data_hash && *data_hash != "yaml_data";
}

class HieraWalk {
public:
    explicit HieraWalk(const HieraImportOptions& options) : options_(options) {}

    std::vector<std::string> notes;
    std::vector<PendingLayer> pending;
    std::map<std::string, std::size_t> key_counts;
    std::set<std::string> merged_keys;

    Expected<void> level(const Json& entry, const Level& level) {
        if (!entry.is_object()) return {};
        if (is_skipped_level(entry)) {
            notes.push_back("level " + level.name + ": only yaml_data with path, paths, glob or globs is imported; "
                            "skipped");
            return {};
        }
        const std::vector<std::string> patterns = level_patterns(entry);
        if (patterns.empty()) return {};

        const std::vector<fs::path> files = list_data_files(level.data_dir, level.shown_data_dir, notes);
        std::vector<std::string> texts;
        texts.reserve(files.size());
        for (const fs::path& file : files) texts.push_back(relative_path_text(file));

        std::set<std::string> claimed;
        for (const std::string& pattern : patterns) {
            const std::vector<PathSegment> segments = split_path_pattern(pattern);
            for (std::size_t i = 0; i < files.size(); ++i) {
                std::vector<Capture> captures;
                if (!match_path_pattern(segments, texts[i], captures)) continue;
                if (!claimed.insert(texts[i]).second) continue;
                if (auto done = data_file(level, files[i], texts[i], captures); !done) return done;
            }
        }
        return {};
    }

private:
    Expected<void> data_file(const Level& level, const fs::path& relative, const std::string& shown_relative,
                             const std::vector<Capture>& captures) {
        std::string source = level.shown_data_dir + "/" + shown_relative;
        auto text = read_agent_config_file(level.data_dir / relative, source);
        if (!text) return std::move(text).error();
        auto data = read_yaml_value(source + ": not valid YAML", *text, YamlSchema::CoreWithYaml11Booleans);
        if (!data) return std::move(data).error();
        if (!data->is_object()) return {};

        note_merged_keys(*data);
        PendingLayer layer;
        const Json table = hiera_data_to_telegraf_toml(*data, layer.unknown_keys);
        if (table.empty()) return {};
        auto toml = plain_toml_text(table);
        if (!toml) return std::move(toml).error();
        layer.toml = std::move(toml).value();
        for (const auto& [key, value] : data->items()) {
            if (key.starts_with(kTelegrafPrefix)) ++key_counts[key];
        }

        bool skipped = false;
        std::map<std::string, std::string> labels;
        for (const Capture& capture : captures) {
            std::string key = label_key_for_variable(capture.variable, options_.facts);
            if (!check_label_key(key)) {
                notes.push_back(source + ": %{" + capture.variable + "} has no label key (use --fact " +
                                capture.variable + "=LABEL); skipped");
                skipped = true;
            }
            labels.insert_or_assign(std::move(key), capture.value);
        }
        if (skipped) return {};

        std::string name_slug;
        if (captures.empty()) {
            name_slug = slugify(utf8::lossy(relative.stem().string()), U".");
        } else {
            std::string joined;
            for (const Capture& capture : captures) {
                if (!joined.empty()) joined += '-';
                joined += capture.value;
            }
            name_slug = slugify(joined, U".");
        }
        // A leading "." would make the layer a hidden file, which is no spec path.
        name_slug.erase(0, name_slug.find_first_not_of('.'));
        if (name_slug.empty()) name_slug = "data";

        std::string_view prefix = options_.prefix;
        while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
        const std::string layer_dir = std::string(prefix) + "/" + level.slug;

        layer.options.owner = options_.owner;
        layer.options.prefix = layer_dir;
        layer.options.precedence = level.precedence;
        if (!labels.empty()) layer.options.selector = Json{{"matchLabels", labels}};
        layer.target = LayerTarget{"hiera-" + level.slug + "-" + name_slug, layer_dir + "/" + name_slug + ".toml"};
        layer.source = std::move(source);
        pending.push_back(std::move(layer));
        return {};
    }

    // lookup_options whose merge (or merge.strategy) is "hash" or "deep".
    void note_merged_keys(const Json& data) {
        const Json* lookup_options = json::object_member(data, "lookup_options");
        if (lookup_options == nullptr) return;
        for (const auto& [key, options] : lookup_options->items()) {
            const Json* merge = json::member(options, "merge");
            if (merge == nullptr) continue;
            const Json* strategy = json::member(*merge, "strategy");
            const Json& chosen = strategy != nullptr ? *strategy : *merge;
            if (chosen == "hash" || chosen == "deep") merged_keys.insert(key);
        }
    }

    const HieraImportOptions& options_;
};

}  // namespace

std::vector<fs::path> list_data_files(const fs::path& data_dir, std::string_view shown,
                                      std::vector<std::string>& notes, std::size_t max_directories) {
    DataWalk walk(shown, notes, max_directories);
    walk.enter_root(data_dir);
    return std::move(walk.files);
}

std::vector<PathSegment> split_path_pattern(std::string_view pattern) {
    std::vector<PathSegment> segments;
    auto literal = [&](std::string_view text) {
        if (!text.empty()) segments.push_back(PathSegment{PathSegment::Kind::Literal, std::string(text)});
    };
    std::string_view rest = pattern;
    while (true) {
        const std::size_t open = rest.find("%{");
        if (open == std::string_view::npos) {
            literal(rest);
            return segments;
        }
        literal(rest.substr(0, open));
        const std::size_t close = rest.find('}', open + 2);
        if (close == std::string_view::npos) {
            literal(rest.substr(open));
            return segments;
        }
        segments.push_back(
            PathSegment{PathSegment::Kind::Variable, std::string(rest.substr(open + 2, close - open - 2))});
        rest = rest.substr(close + 1);
    }
}

bool match_path_pattern(const std::vector<PathSegment>& pattern, std::string_view path,
                        std::vector<Capture>& captures) {
    PatternMatch match(pattern, path);
    if (!match.match(0, 0, 0)) return false;
    captures.insert(captures.end(), std::make_move_iterator(match.captures.begin()),
                    std::make_move_iterator(match.captures.end()));
    return true;
}

Json hiera_data_to_telegraf_toml(const Json& data, std::vector<std::string>& unknown_keys) {
    Json top = Json::object();
    Json agent = Json::object();
    if (!data.is_object()) return top;
    for (const auto& [key, value] : data.items()) {
        if (!key.starts_with(kTelegrafPrefix)) continue;
        const std::string setting = key.substr(kTelegrafPrefix.size());
        if (is_one_of(setting, kAgentSettings)) {
            agent[setting] = value;
        } else if (is_one_of(setting, kSections)) {
            top[setting] = value;
        } else {
            unknown_keys.push_back(key);
        }
    }
    if (!agent.empty()) top["agent"] = std::move(agent);
    return top;
}

std::string label_key_for_variable(std::string_view variable, const std::map<std::string, std::string>& facts) {
    const std::string trimmed(unicode::trim(variable));
    if (auto found = facts.find(trimmed); found != facts.end()) return found->second;
    std::string_view stripped = trimmed;
    for (std::string_view prefix : kVariablePrefixes) {
        while (stripped.starts_with(prefix)) stripped.remove_prefix(prefix.size());
    }
    if (auto found = facts.find(std::string(stripped)); found != facts.end()) return found->second;
    if (is_one_of(stripped, kHostNameVariables)) return "host.name";
    return std::string(stripped);
}

Expected<HieraImport> import_hiera(const fs::path& dir, const HieraImportOptions& options) {
    const fs::path config_path = dir / "hiera.yaml";
    auto text = read_agent_config_file(config_path);
    if (!text) return std::move(text).error();
    auto root = read_yaml_value("hiera.yaml: not valid YAML", *text, YamlSchema::CoreWithYaml11Booleans);
    if (!root) return std::move(root).error();
    if (!is_hiera_5(*root)) return only_hiera_5();

    std::string default_datadir = "data";
    if (const Json* defaults = json::object_member(*root, "defaults")) {
        if (auto datadir = json::string_member(*defaults, "datadir")) default_datadir = std::string(*datadir);
    }
    const Json* hierarchy = json::array_member(*root, "hierarchy");
    if (hierarchy == nullptr || hierarchy->empty()) return Error("hiera.yaml: no hierarchy");

    HieraWalk walk(options);
    const auto count = static_cast<std::int64_t>(hierarchy->size());
    for (std::int64_t i = 0; i < count; ++i) {
        const Json& entry = (*hierarchy)[static_cast<std::size_t>(i)];
        Level level;
        auto name = json::string_member(entry, "name");
        level.name = name ? std::string(*name) : "level";
        level.slug = slugify(level.name);
        if (level.slug.empty()) level.slug = "level";
        level.precedence = (count - i) * 100;
        std::string datadir = default_datadir;
        if (auto own = json::string_member(entry, "datadir")) datadir = std::string(*own);
        level.data_dir = dir / datadir;
        level.shown_data_dir = shown_data_dir(dir, datadir);
        if (auto done = walk.level(entry, level); !done) return std::move(done).error();
    }

    if (walk.pending.empty()) return Error("no data file of " + display_path(config_path) + " sets telegraf::*");

    std::vector<LayerTarget> targets;
    targets.reserve(walk.pending.size());
    for (const PendingLayer& layer : walk.pending) targets.push_back(layer.target);
    dedupe_layer_paths(targets);

    HieraImport result;
    for (std::size_t i = 0; i < walk.pending.size(); ++i) {
        PendingLayer& pending = walk.pending[i];
        auto layer = telegraf::build_telegraf_layer(pending.source, std::move(targets[i].name),
                                                    std::move(targets[i].path), pending.toml, pending.options);
        if (!layer) return std::move(layer).error();
        for (const std::string& key : pending.unknown_keys)
            layer->warnings.push_back(key + " is not a Telegraf setting the import knows; not imported");
        result.layers.push_back(std::move(layer).value());
    }

    result.notes = std::move(walk.notes);
    for (const auto& [key, count_of_key] : walk.key_counts) {
        if (count_of_key < 2 || walk.merged_keys.count(key) != 0) continue;
        if (!is_one_of(std::string_view(key).substr(kTelegrafPrefix.size()), kPluginSections)) continue;
        result.notes.push_back(key + " is set at " + std::to_string(count_of_key) +
                               " levels with first-found lookup: in Puppet the most specific one replaces the "
                               "others, as layers they add up; remove instances a more specific level drops with "
                               "ensure = \"absent\"");
    }
    return result;
}

}  // namespace wm::importers::hiera
