#include "wm/importers/alloy/importer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <system_error>
#include <utility>

#include "wm/core/file_read.hpp"
#include "wm/core/io_error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/alloy/lexer.hpp"
#include "wm/importers/alloy/parser.hpp"
#include "wm/importers/alloy/support.hpp"
#include "wm/importers/alloy/writer.hpp"
#include "wm/importers/framework/config_files.hpp"
#include "wm/importers/framework/credentials.hpp"
#include "wm/importers/framework/source_errors.hpp"

namespace wm::importers::alloy {

namespace fs = std::filesystem;

namespace {

// First name parts of the blocks that configure Alloy itself or its modules.
constexpr std::array<std::string_view, 10> kModuleWords = {
    "http",    "export",  "import",   "declare",   "logging",
    "tracing", "foreach", "argument", "remotecfg", "livedebugging",
};

constexpr std::string_view kReservedWord = "wendlemarch";

bool is_module_block(const AlloyBlock& block) {
    return std::find(kModuleWords.begin(), kModuleWords.end(), block.name.front()) != kModuleWords.end();
}

std::string join_path(const AlloyPath& path, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) text += '.';
        text += path[i];
    }
    return text;
}

// The one-line note of each top-level statement that is not a component.
void review_top_level(const std::vector<AlloyStatement>& body, std::vector<std::string>& notes) {
    for (const AlloyStatement& statement : body) {
        if (const AlloyAttribute* attribute = statement.attribute()) {
            notes.push_back("top-level attribute " + attribute->name + ": not imported");
            continue;
        }
        const AlloyBlock& block = *statement.block();
        if (!block.label) {
            notes.push_back(alloy_block_name(block) + " block: local config, not imported");
        } else if (is_module_block(block)) {
            notes.push_back(alloy_component_id(block) + ": modules and local config are not imported");
        }
    }
}

// The components in order with the keys they get, renames noted.
std::vector<std::pair<const AlloyBlock*, std::string>> assign_keys(const AlloyFile& file,
                                                                     AlloyImportContext& context) {
    std::vector<std::pair<const AlloyBlock*, std::string>> components;
    std::set<std::string, std::less<>> taken;
    for (const AlloyBlock* block : select_component_blocks(file)) {
        if (block->name.size() < 2 || is_module_block(*block)) continue;
        const std::string base = alloy_block_name(*block) + "." + alloy_instance_label(*block->label);
        std::string key = base;
        for (int n = 2; taken.count(key) != 0; ++n) key = base + "_" + std::to_string(n);
        taken.insert(key);
        const std::string id = alloy_component_id(*block);
        if (key != id) {
            context.notes.push_back(id + ": renamed to " + key +
                                    " (labels of instance keys are [a-z_][a-z0-9_]*, wendlemarch* is reserved)");
        }
        context.references.emplace(id, key);
        components.emplace_back(block, std::move(key));
    }
    return components;
}

// Whether storing the blocks under their display names would lose their
// order: sorting changes it, or a display name holds "." (and so reads as a
// dotted key).
bool block_order_unsafe(const std::vector<AlloyStatement>& body) {
    const std::vector<std::string> names = block_ids(body);
    if (!std::is_sorted(names.begin(), names.end())) return true;
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.find('.') != std::string::npos; });
}

// Objects, and arrays holding an object directly, are wrapped so that the
// layer reads them as one literal value rather than as nested options.
bool needs_literal_wrapper(const AlloyValue& value) {
    if (value.is<AlloyValue::Object>()) return true;
    const auto* array = value.get_if<AlloyValue::Array>();
    return array != nullptr && std::any_of(array->items.begin(), array->items.end(), [](const AlloyValue& item) {
               return item.is<AlloyValue::Object>();
           });
}

// One raw statement's references.
std::vector<AlloyPath> statement_references(const AlloyStatement& statement) {
    std::vector<AlloyPath> refs;
    if (const AlloyAttribute* attribute = statement.attribute()) {
        collect_value_references(attribute->value, refs);
    } else {
        collect_alloy_statement_references(statement.block()->body, refs);
    }
    return refs;
}

bool refers_to_renamed_component(const AlloyImportContext& context, const std::vector<AlloyStatement>& raw) {
    for (const AlloyStatement& statement : raw) {
        for (const AlloyPath& path : statement_references(statement)) {
            for (std::size_t w = 2; w < path.size(); ++w) {
                const std::string prefix = join_path(path, 0, w);
                auto found = context.references.find(prefix);
                if (found != context.references.end() && found->second != prefix) return true;
            }
        }
    }
    return false;
}

// Whether the value, or any element or member value inside it, is one that
// `test` holds for.
template <class Test>
bool any_inside(const AlloyValue& value, const Test& test) {
    if (test(value)) return true;
    if (const auto* array = value.get_if<AlloyValue::Array>()) {
        return std::any_of(array->items.begin(), array->items.end(),
                           [&](const AlloyValue& item) { return any_inside(item, test); });
    }
    if (const auto* object = value.get_if<AlloyValue::Object>()) {
        return std::any_of(object->members.begin(), object->members.end(),
                           [&](const AlloyMember& member) { return any_inside(member.value, test); });
    }
    return false;
}

// A literal the raw text holds in the clear: a non-empty string that is not
// a reference to a credential kept elsewhere, or a number.
bool holds_literal_credential(const AlloyValue& value) {
    return any_inside(value, [](const AlloyValue& v) {
        if (const auto* string = v.get_if<AlloyValue::String>())
            return !string->text.empty() && !is_credential_reference(string->text);
        return v.is<AlloyValue::Number>();
    });
}

void note_raw_credential(std::string_view key, std::string_view name, const AlloyValue& value,
                         std::vector<std::string>& notes) {
    if (is_credential_key(name) && holds_literal_credential(value)) {
        notes.push_back(std::string(key) + ": raw text sets " + std::string(name) +
                        "; move the credential to a Secret");
        return;
    }
    // Object members name credentials too ({ Authorization = "..." }).
    if (const auto* array = value.get_if<AlloyValue::Array>()) {
        for (const AlloyValue& item : array->items) note_raw_credential(key, "", item, notes);
    } else if (const auto* object = value.get_if<AlloyValue::Object>()) {
        for (const AlloyMember& member : object->members) note_raw_credential(key, member.key, member.value, notes);
    }
}

// The credential framework only sees `options`; credentials written as
// literals into raw text are pointed out instead.
void note_raw_credentials(const std::vector<AlloyStatement>& statements, std::string_view key,
                          std::vector<std::string>& notes) {
    for (const AlloyStatement& statement : statements) {
        if (const AlloyAttribute* attribute = statement.attribute()) {
            note_raw_credential(key, attribute->name, attribute->value, notes);
        } else {
            note_raw_credentials(statement.block()->body, key, notes);
        }
    }
}

Json number_value(const std::string& text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    const bool integral = !digits.empty() && std::all_of(digits.begin() + (digits.front() == '-' ? 1 : 0),
                                                         digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (integral && digits != "-") {
        std::int64_t integer = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), integer);
        if (ec == std::errc() && end == digits.data() + digits.size()) return Json(integer);
    }
    double real = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), real);
    if (ec == std::errc() && end == digits.data() + digits.size() && std::isfinite(real)) return Json(real);
    return Json(text);
}

Json reference_value(const AlloyImportContext& context, const AlloyPath& path) {
    std::string text = join_path(path, 0, path.size());
    for (std::size_t w = path.size() - 1; w >= 2 && w < path.size(); --w) {
        auto found = context.references.find(join_path(path, 0, w));
        if (found != context.references.end()) {
            text = found->second + "." + join_path(path, w, path.size());
            break;
        }
    }
    Json ref = Json::object();
    ref["ref"] = std::move(text);
    return ref;
}

// The source name of a directory: its last component and ".alloy"; the
// directory's trailing "/" and "." pieces are not components.
std::string directory_source_name(const fs::path& path) {
    fs::path last;
    for (const fs::path& part : path) {
        if (part.empty() || part == ".") continue;
        last = part;
    }
    const std::string name = utf8::lossy(last.string());
    if (name.empty() || name == ".." || name == "/") return "config.alloy";
    return name + ".alloy";
}

Expected<std::string> read_source_file(const fs::path& path) {
    Expected<std::string> text = read_text_file(path, kMaxAgentConfigBytes);
    if (!text) return source_io_error(path, text.error());
    return text;
}

// A syntax error as the import's parse error, named by the file it is in.
Error syntax_error(std::string_view file, const Error& error) {
    const auto* syntax = error.find_payload<AlloySyntaxError>();
    if (syntax == nullptr) return error;
    return parse_error(std::string(file) + ": " + syntax->to_string(), syntax->line);
}

Expected<ImportedLayer> import_alloy_directory(const fs::path& path, const ImportOptions& options) {
    std::error_code ec;
    fs::directory_iterator listing(path, ec);
    if (ec) return Error(io_error_text(ec)).wrap("reading " + display_path(path));
    std::vector<fs::path> files = list_alloy_files(std::move(listing));
    if (files.empty()) return Error(display_path(path) + ": no .alloy files");
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().native() < b.filename().native(); });

    // Each file on its own, so that an unclosed block ends in its own file and
    // error positions are the file's.
    AlloyFile joined;
    for (const fs::path& file : files) {
        Expected<std::string> text = read_source_file(file);
        if (!text) return text.error();
        Expected<AlloyFile> parsed = parse_alloy(*text);
        if (!parsed) return syntax_error(display_path(file), parsed.error());
        std::move(parsed->body.begin(), parsed->body.end(), std::back_inserter(joined.body));
    }
    return import_alloy_file(directory_source_name(path), joined, options);
}

}  // namespace

Expected<ImportedLayer> import_alloy(const fs::path& path, const ImportOptions& options) {
    std::error_code ec;
    // Anything but a directory is read as a file, so that a missing path
    // fails on reading with the system's reason.
    if (fs::is_directory(path, ec)) return import_alloy_directory(path, options);
    Expected<std::string> text = read_source_file(path);
    if (!text) return text.error();
    return import_alloy_text(display_path(path), *text, options);
}

Expected<ImportedLayer> import_alloy_text(std::string_view source, std::string_view text,
                                          const ImportOptions& options) {
    Expected<AlloyFile> file = parse_alloy(text);
    if (!file) return syntax_error(source, file.error());
    return import_alloy_file(source, *file, options);
}

Expected<ImportedLayer> import_alloy_file(std::string_view source, const AlloyFile& file,
                                          const ImportOptions& options) {
    AlloyImportContext context;
    review_top_level(file.body, context.notes);
    const auto components = assign_keys(file, context);
    if (components.empty()) return no_components_to_import_error(source);

    Json instances = Json::object();
    for (const auto& [block, key] : components) {
        std::vector<AlloyStatement> raw;
        Json options_table = alloy_body_to_options(context, key, block->body, true, &raw);
        Json instance = Json::object();
        if (!options_table.empty()) instance["options"] = std::move(options_table);
        if (!raw.empty()) {
            instance["raw"] = render_alloy_statements(raw, 0);
            if (refers_to_renamed_component(context, raw))
                context.notes.push_back(key + ": raw refers to a renamed component; update the reference");
            note_raw_credentials(raw, key, context.notes);
        }
        instances[key] = std::move(instance);
    }

    return build_imported_layer(
        standalone_layer_input(source, "alloy", options, std::move(context.notes), std::move(instances)), options);
}

Json alloy_body_to_options(AlloyImportContext& context, std::string_view key,
                           const std::vector<AlloyStatement>& body, bool top, std::vector<AlloyStatement>* raw) {
    const bool unsafe_order = block_order_unsafe(body);
    Json options = Json::object();
    Json ordered = Json::array();
    for (const AlloyStatement& statement : body) {
        if (const AlloyAttribute* attribute = statement.attribute()) {
            if (top && raw != nullptr && alloy_needs_raw(attribute->value)) {
                raw->push_back(statement);
                continue;
            }
            Json value = alloy_expr_to_value(context, attribute->value);
            if (needs_literal_wrapper(attribute->value)) {
                Json wrapped = Json::object();
                wrapped["literal"] = std::move(value);
                value = std::move(wrapped);
            }
            options[attribute->name] = std::move(value);
            continue;
        }
        const AlloyBlock& block = *statement.block();
        if (top && raw != nullptr && alloy_statement_needs_raw(statement)) {
            raw->push_back(statement);
            continue;
        }
        const std::string name = alloy_block_display_name(block);
        if (block_order_unsafe(block.body)) {
            context.notes.push_back(std::string(key) + ": the blocks inside " + name +
                                    " change order when sorted; check the imported order");
        }
        Json table = alloy_body_to_options(context, key, block.body, false, nullptr);
        if (top && unsafe_order) {
            Json entry = Json::object();
            entry[name] = std::move(table);
            ordered.push_back(std::move(entry));
            continue;
        }
        auto found = options.find(name);
        if (found == options.end()) {
            options[name] = std::move(table);
        } else if (found->is_array()) {
            found->push_back(std::move(table));
        } else {
            Json pair = Json::array();
            pair.push_back(std::move(*found));
            pair.push_back(std::move(table));
            *found = std::move(pair);
        }
    }
    if (!ordered.empty()) options["blocks"] = std::move(ordered);
    return options;
}

Json alloy_expr_to_value(const AlloyImportContext& context, const AlloyValue& value) {
    if (const auto* b = value.get_if<AlloyValue::Bool>()) return Json(b->value);
    if (const auto* number = value.get_if<AlloyValue::Number>()) return number_value(number->text);
    if (const auto* string = value.get_if<AlloyValue::String>()) return Json(string->text);
    if (const auto* array = value.get_if<AlloyValue::Array>()) {
        Json items = Json::array();
        for (const AlloyValue& item : array->items) items.push_back(alloy_expr_to_value(context, item));
        return items;
    }
    if (const auto* object = value.get_if<AlloyValue::Object>()) {
        return alloy_object_to_map(object->members,
                                   [&context](const AlloyValue& member) { return alloy_expr_to_value(context, member); });
    }
    if (const auto* ref = value.get_if<AlloyValue::Ref>()) return reference_value(context, ref->path);
    return Json();
}

bool alloy_needs_raw(const AlloyValue& value) {
    return any_inside(value, [](const AlloyValue& v) { return v.is<AlloyValue::Null>() || v.is<AlloyValue::Raw>(); });
}

bool alloy_statement_needs_raw(const AlloyStatement& statement) {
    if (const AlloyAttribute* attribute = statement.attribute()) return alloy_needs_raw(attribute->value);
    const std::vector<AlloyStatement>& body = statement.block()->body;
    return std::any_of(body.begin(), body.end(), alloy_statement_needs_raw);
}

std::string alloy_component_id(const AlloyBlock& block) {
    std::string id = alloy_block_name(block);
    if (block.label) id += "." + *block.label;
    return id;
}

std::string alloy_block_display_name(const AlloyBlock& block) { return alloy_block_id(block); }

std::string alloy_instance_label(std::string_view label) {
    std::string cleaned = alloy_label_chars(label);
    if (cleaned.empty() || (cleaned.front() >= '0' && cleaned.front() <= '9')) cleaned.insert(0, "_");
    if (cleaned.starts_with(kReservedWord)) cleaned.insert(0, "c_");
    return cleaned;
}

void collect_alloy_statement_references(const std::vector<AlloyStatement>& statements,
                                        std::vector<AlloyPath>& out) {
    for (const AlloyStatement& statement : statements) {
        if (const AlloyAttribute* attribute = statement.attribute()) {
            collect_value_references(attribute->value, out);
        } else {
            collect_alloy_statement_references(statement.block()->body, out);
        }
    }
}

}  // namespace wm::importers::alloy
