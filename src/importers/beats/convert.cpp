// One Filebeat or Winlogbeat main file as instances, an output and the names
// of the output's Secrets.

#include <array>
#include <string>
#include <utility>

#include "wm/core/url.hpp"
#include "wm/importers/beats/beats.hpp"
#include "wm/importers/beats/values.hpp"
#include "wm/importers/framework/credentials.hpp"

namespace wm::importers::beats {

namespace {

using Notes = std::vector<std::string>;

struct BeatsInput {
    std::string source;  // the file it came from
    Json value;
};

bool is_bool(const std::optional<Json>& value, bool expected) {
    return value && value->is_boolean() && value->get<bool>() == expected;
}

bool is_bool(const Json* value, bool expected) {
    return value != nullptr && value->is_boolean() && value->get<bool>() == expected;
}

std::string replace_chars(std::string text, std::string_view from, char to) {
    for (char& c : text) {
        if (from.find(c) != std::string_view::npos) c = to;
    }
    return text;
}

// The last '/'-separated component up to its last '.' (the whole component
// when it has no '.' or its only '.' comes first); empty when there is none.
std::string file_stem(std::string_view path) {
    std::string_view name = path.substr(path.find_last_of('/') + 1);
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(name);
    return std::string(name.substr(0, dot));
}

// The slug of the file's stem; the beat name where that slug is empty.
std::string file_slug(std::string_view path, BeatKind kind) {
    std::string slug = slugify(file_stem(path));
    return slug.empty() ? std::string(beat_name(kind)) : slug;
}

bool is_agent_output(std::string_view key) { return key == "elasticsearch" || key == "kafka" || key == "logstash"; }

class Converter {
public:
    Converter(BeatKind kind, const BeatsSource& source, bool prefix_ids, Notes& notes,
              const std::set<std::string>& taken_output_names)
        : kind_(kind), source_(source), prefix_ids_(prefix_ids), notes_(notes), taken_(taken_output_names) {}

    Expected<BeatsConversion> run() {
        auto read = read_beats_yaml(source_.path, source_.text);
        if (!read) return std::move(read).error();
        root_ = std::move(read).value();
        if (!root_.is_object()) return Error(source_.path + ": the top level is not a table");
        slug_ = file_slug(source_.path, kind_);

        take_output();
        take_processors();
        std::vector<BeatsInput> inputs;
        if (auto gathered = gather_inputs(inputs); !gathered) return std::move(gathered).error();
        note_leftovers();
        for (std::size_t i = 0; i < inputs.size(); ++i) convert_input(std::move(inputs[i]), i + 1);
        return std::move(result_);
    }

private:
    void note(std::string text) { notes_.push_back(std::move(text)); }

    // --- output -----------------------------------------------------------

    void take_output() {
        if (!import_output()) note(source_.path + ": no output imported; attach a route to the layer");
    }

    bool import_output() {
        std::optional<Json> outputs = take_key_path(root_, "output");
        if (!outputs || !outputs->is_object()) return false;
        std::vector<std::string> enabled;
        for (const auto& [key, value] : outputs->items()) {
            if (!(value.is_object() && is_bool(json::member(value, "enabled"), false))) enabled.push_back(key);
        }
        if (enabled.empty()) return false;
        const std::string& key = enabled.front();
        if (enabled.size() > 1)
            note(source_.path + ": " + std::to_string(enabled.size()) + " enabled outputs; only " + key +
                 " is imported");
        if (!is_agent_output(key)) {
            note(source_.path + ": output." + key + " is not an Elastic Agent output; not imported");
            return false;
        }
        Json& table = (*outputs)[key];
        if (!table.is_object()) return false;

        std::string name = output_name();
        table.erase("enabled");
        for (std::string_view dropped : {"index", "indices", "template", "ilm"}) {
            if (table.erase(std::string(dropped)) != 0)
                note(source_.path + ": output." + key + "." + std::string(dropped) +
                     " is not imported: Elastic Agent writes data streams");
        }
        take_output_credentials(key, name, table);

        Json settings = Json::object();
        settings["type"] = key;
        for (auto& [inner, value] : table.items()) settings[inner] = std::move(value);
        result_.output = ImportedOutput{std::move(name), std::move(settings)};
        return true;
    }

    // "imported-{slug}", or the first of "-2", "-3", ... after it that no
    // earlier file of the import has taken.
    std::string output_name() {
        const std::string wanted = "imported-" + slug_;
        std::string name = wanted;
        for (int n = 2; taken_.count(name) != 0; ++n) name = wanted + "-" + std::to_string(n);
        if (name != wanted) note(source_.path + ": output name " + wanted + " is taken; using " + name);
        return name;
    }

    struct Credential {
        std::string key;     // dotted key path in the output's table (list elements by index)
        std::string secret;  // the Secret's name
        bool reference;      // a "${...}" keystore or environment reference
        bool taken;          // taken out (to be put back as a reference) or replaced where it stood
    };

    // The well-known credential keys, then any other value that is a
    // credential (a Kerberos password, an Authorization header, a URL with a
    // password in it): each becomes a reference to a Secret "{output}_{key
    // path}" and the value itself is dropped.
    void take_output_credentials(const std::string& output_key, const std::string& output_name, Json& table) {
        const std::string prefix = replace_chars(output_name, "-.", '_') + "_";
        std::set<std::string> names;
        std::vector<Credential> found;
        for (std::string_view key : {"password", "api_key", "ssl.key_passphrase", "sasl.password", "token"}) {
            std::optional<Json> value = take_key_path(table, key);
            if (!value) continue;
            Credential credential{std::string(key), prefix + replace_chars(std::string(key), ".", '_'),
                                  is_reference(*value), true};
            names.insert(credential.secret);
            found.push_back(std::move(credential));
        }
        replace_other_credentials(table, "", nullptr, prefix, names, found);
        for (Credential& credential : found) {
            note(source_.path + ": output." + output_key + "." + credential.key + " (" +
                 (credential.reference ? "a keystore or environment reference" : "a value in the file") +
                 ") is now Secret " + credential.secret + ": set its value");
            if (credential.taken) insert_key_path(table, credential.key, Json{{"secretRef", credential.secret}});
            result_.secrets.push_back(std::move(credential.secret));
        }
    }

    static bool is_reference(const Json& value) {
        if (!value.is_string()) return false;
        const auto& text = value.get_ref<const std::string&>();
        return text.size() >= 2 && text.compare(0, 2, "${") == 0;
    }

    static bool is_url_with_password(const Json& value) {
        if (!value.is_string()) return false;
        auto url = Url::parse(value.get_ref<const std::string&>());
        return url && !url->password().empty();
    }

    static void replace_other_credentials(Json& value, const std::string& path, const std::string* key,
                                          const std::string& prefix, std::set<std::string>& names,
                                          std::vector<Credential>& found) {
        auto child_path = [&](const std::string& piece) { return path.empty() ? piece : path + "." + piece; };
        if (value.is_object()) {
            for (auto& [child_key, child] : value.items())
                replace_other_credentials(child, child_path(child_key), &child_key, prefix, names, found);
            return;
        }
        if (value.is_array()) {
            for (std::size_t i = 0; i < value.size(); ++i)
                replace_other_credentials(value[i], child_path(std::to_string(i)), nullptr, prefix, names, found);
            return;
        }
        const bool under_credential_key =
            key != nullptr && is_credential_key(*key) &&
            (value.is_number() || (value.is_string() && !value.get_ref<const std::string&>().empty()));
        if (!under_credential_key && !is_url_with_password(value)) return;
        std::string secret = prefix + secret_name_text(path);
        while (names.count(secret) != 0) secret += "_2";
        names.insert(secret);
        found.push_back(Credential{path, secret, is_reference(value), false});
        value = Json{{"secretRef", std::move(secret)}};
    }

    // --- global processors -------------------------------------------------

    void take_processors() {
        if (std::optional<Json> fields = take_key_path(root_, "fields"); fields && fields->is_object()) {
            const bool under_root = is_bool(take_key_path(root_, "fields_under_root"), true);
            processors_.push_back(
                Json{{"add_fields", Json{{"target", under_root ? "" : "fields"}, {"fields", std::move(*fields)}}}});
        }
        if (std::optional<Json> tags = take_key_path(root_, "tags"); tags && tags->is_array())
            processors_.push_back(Json{{"add_tags", Json{{"tags", std::move(*tags)}}}});
        if (std::optional<Json> own = take_key_path(root_, "processors"); own && own->is_array()) {
            for (Json& processor : *own) processors_.push_back(std::move(processor));
        }
    }

    // --- inputs ------------------------------------------------------------

    Expected<void> gather_inputs(std::vector<BeatsInput>& inputs) {
        if (kind_ == BeatKind::Winlogbeat) {
            std::optional<Json> logs = take_key_path(root_, "winlogbeat.event_logs");
            if (logs && logs->is_array()) {
                for (Json& log : *logs) {
                    if (log.is_object()) log["type"] = "winlog";
                    inputs.push_back(BeatsInput{source_.path, std::move(log)});
                }
            }
            return {};
        }
        if (std::optional<Json> listed = take_key_path(root_, "filebeat.inputs"); listed && listed->is_array()) {
            for (Json& input : *listed) inputs.push_back(BeatsInput{source_.path, std::move(input)});
        }
        if (std::optional<Json> config = take_key_path(root_, "filebeat.config.inputs"); config && config->is_object()) {
            if (source_.input_files.empty()) {
                const auto path = json::string_member(*config, "path");
                note(source_.path + ": filebeat.config.inputs (" + (path ? std::string(*path) : "?") +
                     ") are not imported; import the directory");
            }
            for (const BeatsInputFile& file : source_.input_files) {
                auto read = read_beats_yaml(file.path, file.text);
                if (!read) return std::move(read).error();
                if (!read->is_array()) {
                    note(file.path + ": not a list of inputs; skipped");
                    continue;
                }
                for (Json& input : *read) inputs.push_back(BeatsInput{file.path, std::move(input)});
            }
        }
        for (std::string_view key : {"filebeat.modules", "filebeat.config.modules"}) {
            std::optional<Json> modules = take_key_path(root_, key);
            if (!modules) continue;
            std::vector<std::string> names;
            if (modules->is_array()) {
                for (const Json& module : *modules) {
                    if (auto name = json::string_member(module, "module")) names.emplace_back(*name);
                }
            } else {
                auto path = json::string_member(*modules, "path");
                names.emplace_back(path ? *path : "modules.d");
            }
            for (const std::string& name : names)
                note(source_.path + ": module " + name + " needs its Elastic integration package; not imported");
        }
        return {};
    }

    void note_leftovers() {
        for (const auto& [key, value] : root_.items()) {
            if (value.is_object() && !value.empty()) {
                for (const auto& [inner, unused] : value.items())
                    note(source_.path + ": " + key + "." + inner + " is not imported");
            } else {
                note(source_.path + ": " + key + " is not imported");
            }
        }
    }

    std::string instance_id(const Json& input, const std::string& type, std::size_t position) const {
        const Json* named = json::member(input, "id");
        if (named == nullptr) named = json::member(input, "name");
        std::string id;
        if (named != nullptr && named->is_string()) id = slugify(named->get_ref<const std::string&>());
        if (id.empty()) id = slugify(type) + "-" + std::to_string(position);
        return prefix_ids_ ? slug_ + "-" + id : id;
    }

    static bool is_known_input_type(std::string_view type) {
        static constexpr std::array<std::string_view, 14> kTypes = {
            "filestream", "journald", "tcp",        "udp",           "unix",          "syslog",         "kafka",
            "httpjson",   "cel",      "aws-s3",     "gcp-pubsub",    "http_endpoint", "azure-eventhub", "winlog"};
        for (std::string_view known : kTypes) {
            if (known == type) return true;
        }
        return false;
    }

    void convert_input(BeatsInput input, std::size_t position) {
        if (!input.value.is_object()) {
            note(input.source + ": input " + std::to_string(position) + " is not a table; skipped");
            return;
        }
        Json& table = input.value;
        std::optional<Json> type_value = take_key_path(table, "type");
        std::string type = type_value && type_value->is_string() ? type_value->get<std::string>() : "log";
        const std::string id = instance_id(table, type, position);
        const std::string label = input.source + ": input " + id;

        if (is_bool(take_key_path(table, "enabled"), false)) {
            note(label + " is disabled; not imported");
            return;
        }
        if (take_key_path(table, "index")) note(label + ": index is not imported: Elastic Agent writes data streams");

        Json stream;
        if (type == "log") {
            stream = log_to_filestream(std::move(table), label);
            type = "filestream";
        } else {
            if (!is_known_input_type(type))
                note(label + ": input type " + type + " kept as is; Elastic Agent may not run it");
            stream = std::move(table);
        }

        stream["id"] = type + "-" + id;
        Json options = Json::object();
        options["type"] = type;
        options["streams"] = Json::array({std::move(stream)});
        if (!processors_.empty()) options["processors"] = processors_;
        if (result_.output) options["use_output"] = result_.output->name;
        const std::string key = "inputs." + id;
        if (result_.instances.contains(key)) note(input.source + ": " + key + " appears twice; the later one is kept");
        result_.instances[key] = Json{{"options", std::move(options)}};
    }

    // A "log" input's table (without type, enabled and index) as the stream
    // table of a "filestream" input.
    Json log_to_filestream(Json input, const std::string& label) {
        note(label + ": log converted to filestream; files are read again from the start unless their state is "
                     "migrated");
        Json stream = Json::object();
        Json parsers = Json::array();

        if (std::optional<Json> json_options = take_key_path(input, "json"); json_options && json_options->is_object()) {
            std::optional<Json> under_root = take_key_path(*json_options, "keys_under_root");
            Json ndjson = Json::object();
            ndjson["target"] = is_bool(under_root, true) ? "" : "json";
            move_keys(*json_options, ndjson,
                      {"overwrite_keys", "add_error_key", "message_key", "expand_keys", "document_id",
                       "ignore_decoding_error"});
            for (const auto& [key, unused] : json_options->items())
                note(label + ": json." + key + " has no ndjson parser equivalent; not imported");
            parsers.push_back(Json{{"ndjson", std::move(ndjson)}});
        }
        if (std::optional<Json> multiline = take_key_path(input, "multiline"); multiline && multiline->is_object()) {
            Json parser = Json::object();
            std::optional<Json> type = take_key_path(*multiline, "type");
            parser["type"] = type ? std::move(*type) : Json("pattern");
            move_keys(*multiline, parser,
                      {"pattern", "negate", "match", "max_lines", "timeout", "flush_pattern", "count_lines",
                       "skip_newline"});
            for (const auto& [key, unused] : multiline->items())
                note(label + ": multiline." + key + " has no multiline parser equivalent; not imported");
            parsers.push_back(Json{{"multiline", std::move(parser)}});
        }
        if (!parsers.empty()) stream["parsers"] = std::move(parsers);

        static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kRenamed = {{
            {"exclude_files", "prospector.scanner.exclude_files"},
            {"recursive_glob.enabled", "prospector.scanner.recursive_glob"},
            {"symlinks", "prospector.scanner.symlinks"},
            {"scan_frequency", "prospector.scanner.check_interval"},
            {"close_inactive", "close.on_state_change.inactive"},
            {"close_renamed", "close.on_state_change.renamed"},
            {"close_removed", "close.on_state_change.removed"},
            {"close_eof", "close.reader.on_eof"},
            {"close_timeout", "close.reader.after_interval"},
            {"harvester_buffer_size", "buffer_size"},
            {"max_bytes", "message_max_bytes"},
            {"backoff", "backoff.init"},
            {"max_backoff", "backoff.max"},
        }};
        for (const auto& [from, to] : kRenamed) {
            if (std::optional<Json> value = take_key_path(input, from)) insert_key_path(stream, to, std::move(*value));
        }
        if (take_key_path(input, "backoff_factor"))
            note(label + ": backoff_factor has no filestream equivalent; not imported");
        if (is_bool(take_key_path(input, "tail_files"), true))
            note(label + ": tail_files has no filestream equivalent (ignore_inactive comes closest); not imported");
        move_keys(input, stream,
                  {"id", "paths", "encoding", "include_lines", "exclude_lines", "ignore_older", "clean_inactive",
                   "clean_removed", "harvester_limit", "fields", "fields_under_root", "tags", "processors", "pipeline",
                   "keep_null", "publisher_pipeline"});
        for (auto& [key, value] : input.items()) {
            note(label + ": " + key + " is not a known log option; kept as is, check it");
            stream[key] = std::move(value);
        }
        return stream;
    }

    static void move_keys(Json& from, Json& to, std::initializer_list<std::string_view> keys) {
        for (std::string_view key : keys) {
            if (std::optional<Json> value = take_key_path(from, key)) to[std::string(key)] = std::move(*value);
        }
    }

    BeatKind kind_;
    const BeatsSource& source_;
    bool prefix_ids_;
    Notes& notes_;
    const std::set<std::string>& taken_;
    Json root_;
    std::string slug_;
    Json processors_ = Json::array();
    BeatsConversion result_;
};

}  // namespace

std::string_view beat_name(BeatKind kind) { return kind == BeatKind::Filebeat ? "filebeat" : "winlogbeat"; }

Expected<BeatsConversion> convert_beats_config(BeatKind kind, const BeatsSource& source, bool prefix_ids,
                                               std::vector<std::string>& notes,
                                               const std::set<std::string>& taken_output_names) {
    return Converter(kind, source, prefix_ids, notes, taken_output_names).run();
}

}  // namespace wm::importers::beats
