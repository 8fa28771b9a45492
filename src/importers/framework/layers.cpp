#include "wm/importers/framework/layers.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "wm/core/quoted.hpp"
#include "wm/core/selector.hpp"
#include "wm/core/toml_text.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"
#include "wm/importers/framework/credentials.hpp"
#include "wm/importers/framework/toml_form.hpp"

namespace wm::importers {

namespace {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string_view trim_trailing_slashes(std::string_view text) {
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return text;
}

// The last component of a "/"-separated path, "." pieces and trailing "/"
// skipped; none for an empty path, a root or a path ending in "..".
std::optional<std::string_view> last_component(std::string_view path) {
    while (!path.empty()) {
        std::size_t slash = path.find_last_of('/');
        std::string_view piece = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (piece == "..") return std::nullopt;
        if (!piece.empty() && piece != ".") return piece;
        if (slash == std::string_view::npos) return std::nullopt;
        path = path.substr(0, slash);
    }
    return std::nullopt;
}

// The name less its last "." and what follows; a name whose only "." is its
// first character is kept whole.
std::string_view file_stem(std::string_view name) {
    std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return name;
    return name.substr(0, dot);
}

}  // namespace

// --- options ------------------------------------------------------------------

bool is_layer_prefix(std::string_view prefix) {
    std::string_view rest = trim_trailing_slashes(prefix);
    if (rest.empty() || rest.front() == '/') return false;
    while (true) {
        std::size_t slash = rest.find('/');
        std::string_view piece = rest.substr(0, slash);
        if (piece.empty() || piece.front() == '.') return false;
        if (piece.find('\\') != std::string_view::npos) return false;
        bool bad = false;
        utf8::for_each(piece, [&](char32_t c, std::size_t, std::size_t) { bad = bad || is_control(c); });
        if (bad) return false;
        if (slash == std::string_view::npos) return true;
        rest = rest.substr(slash + 1);
    }
}

Error layer_prefix_error(std::string_view prefix) {
    return Error::usage("--prefix " + quoted(prefix) + ": not a directory inside the working copy");
}

Expected<ImportOptions> ImportOptions::from_args(std::string owner, const std::optional<std::string>& selector,
                                                 std::int64_t precedence, std::string prefix) {
    ImportOptions options;
    if (selector) {
        auto parsed = LabelSelector::parse(*selector);
        if (!parsed) return Error::usage("invalid selector: " + parsed.error());
        options.selector = parsed->to_json_value();
    }
    if (!is_layer_prefix(prefix)) return layer_prefix_error(prefix);
    options.owner = std::move(owner);
    options.precedence = precedence;
    options.prefix = std::move(prefix);
    return options;
}

// --- errors -------------------------------------------------------------------

Error parse_error(std::string message, std::optional<std::uint32_t> line) {
    return Error(std::move(message), std::make_shared<ParseError>(line));
}

Error parse_error_at_line(std::string_view source, const Error& toml_error) {
    std::string location;
    std::optional<std::uint32_t> line;
    if (const auto* position = toml_error.find_payload<TomlSyntaxPosition>()) {
        line = position->line;
        location = " at line " + std::to_string(position->line) + ", column " + std::to_string(position->column);
    }
    std::string message(unicode::trim(toml_error.full_text()));
    return parse_error(std::string(source) + ": not valid TOML" + location + ": " + message, line);
}

Error no_components_to_import_error(std::string_view source) {
    return Error(std::string(source) + ": no components to import");
}

Error not_toml(std::string_view reason) {
    return Error("not representable as TOML: " + std::string(reason), std::make_shared<NotToml>());
}

// --- names and paths ----------------------------------------------------------

std::string slugify(std::string_view text, std::u32string_view keep) {
    std::string out;
    auto add = [&](char32_t c) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || keep.find(c) != std::u32string_view::npos) {
            utf8::append(out, c);
        } else if (!out.empty() && out.back() != '-') {
            out += '-';
        }
    };
    utf8::for_each(text, [&](char32_t c, std::size_t, std::size_t) {
        if (c < 0x80) {
            add(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            return;
        }
        std::string lower = unicode::to_lower(utf8::encode(c));
        utf8::for_each(lower, [&](char32_t l, std::size_t, std::size_t) { add(l); });
    });
    std::size_t begin = out.find_first_not_of('-');
    if (begin == std::string::npos) return {};
    std::size_t end = out.find_last_not_of('-');
    return out.substr(begin, end - begin + 1);
}

std::string imported_object_name(std::string_view path, std::string_view kind_word) {
    std::string slug;
    if (auto name = last_component(path)) slug = slugify(utf8::lossy(file_stem(*name)), U".");
    if (slug.empty()) slug = slugify(kind_word, U".");
    return "imported-" + slug;
}

std::string imported_layer_path(const ImportOptions& options, std::string_view name) {
    std::string_view prefix = trim_trailing_slashes(options.prefix);
    constexpr std::string_view kImported = "imported-";
    while (name.substr(0, kImported.size()) == kImported) name.remove_prefix(kImported.size());
    return std::string(prefix) + "/" + std::string(name) + ".toml";
}

LayerInput standalone_layer_input(std::string_view source, std::string_view agent_kind,
                                  const ImportOptions& options, std::vector<std::string> warnings, Json instances) {
    LayerInput input;
    input.name = imported_object_name(source, agent_kind);
    input.path = imported_layer_path(options, input.name);
    input.source = std::string(source);
    input.warnings = std::move(warnings);
    input.agent_kind = std::string(agent_kind);
    input.instances = std::move(instances);
    return input;
}

void dedupe_layer_paths(std::vector<LayerTarget>& targets) {
    for (std::size_t i = 1; i < targets.size(); ++i) {
        LayerTarget& target = targets[i];
        auto taken = [&] {
            return std::any_of(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(i),
                               [&](const LayerTarget& earlier) {
                                   return earlier.path == target.path || earlier.name == target.name;
                               });
        };
        while (taken()) {
            std::string_view path = target.path;
            if (path.ends_with(".toml")) path.remove_suffix(5);
            target.path = std::string(path) + "-2.toml";
            target.name += "-2";
        }
    }
}

// --- documents ----------------------------------------------------------------

Json strip_null_values(Json value) {
    if (value.is_object()) {
        Json out = Json::object();
        for (auto& [key, element] : value.items()) {
            if (!element.is_null()) out[key] = strip_null_values(std::move(element));
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (auto& element : value) {
            if (element.is_null()) continue;
            if (element.is_object() && element.size() == 1 && element.begin()->is_null()) {
                out.push_back(Json{{element.begin().key(), Json::object()}});
                continue;
            }
            out.push_back(strip_null_values(std::move(element)));
        }
        return out;
    }
    return value;
}

Expected<RenderedDocument> render_imported_document(std::string path, Json document,
                                                    std::vector<std::string>& warnings, SpecFileCheck check) {
    document = strip_null_values(std::move(document));
    auto plain = plain_toml_text(document);
    if (!plain) return std::move(plain).error();
    auto checked = check(path, *plain);
    if (checked) return RenderedDocument{std::move(path), std::move(checked).value()};
    for (const Diagnostic& finding : checked.diagnostics())
        warnings.push_back(finding.path.value_or("") + ": " + finding.message);
    return RenderedDocument{std::move(path), std::move(plain).value()};
}

Json imported_document(std::string_view kind, std::string_view name, std::string_view owner,
                       std::string_view description, Json spec) {
    Json document = Json::object();
    document["apiVersion"] = "v1";
    document["kind"] = kind;
    document["metadata"] = Json{{"name", name}, {"owner", owner}, {"description", description}};
    document["spec"] = std::move(spec);
    return document;
}

Expected<ImportedLayer> build_imported_layer(LayerInput input, const ImportOptions& options, SpecFileCheck check) {
    ImportedLayer layer;
    layer.source = input.source;
    for (const auto& [key, value] : input.instances.items()) layer.instances.push_back(key);
    std::sort(layer.instances.begin(), layer.instances.end());

    std::vector<FoundCredential> credentials = take_credentials(input.instances, input.name);
    for (const FoundCredential& found : credentials)
        input.warnings.push_back(found.instance + ": option " + found.option_path + " is now Secret " +
                                 found.secret + ": set its value");

    Json selector = options.selector ? *options.selector : Json::object();
    Json spec = input.spec.is_object() ? std::move(input.spec) : Json::object();
    spec["precedence"] = options.precedence;
    spec["agentKind"] = input.agent_kind;
    spec["selector"] = selector;
    spec["instances"] = std::move(input.instances);

    Json document = imported_document("Layer", input.name, options.owner, "Imported from " + input.source,
                                      std::move(spec));

    auto rendered = render_imported_document(std::move(input.path), std::move(document), input.warnings, check);
    if (!rendered) return std::move(rendered).error();
    layer.path = std::move(rendered->path);
    layer.text = std::move(rendered->text);

    for (const FoundCredential& found : credentials) {
        Json secret = imported_document("Secret", found.secret, options.owner,
                                        "Credential imported from " + input.source, Json{{"grant", selector}});
        auto file = render_imported_document("secrets/" + found.secret + ".toml", std::move(secret),
                                             input.warnings, check);
        if (!file) return std::move(file).error();
        layer.files.push_back(ImportedFile{std::move(file->path), std::move(file->text)});
        layer.secrets.push_back(found.secret);
    }
    layer.warnings = std::move(input.warnings);
    return layer;
}

}  // namespace wm::importers
