#pragma once
// What every importer shares: the options the `import` command hands it, the
// names and file paths of imported layers, the Layer document itself and the
// record that goes back to the command.
//
// An importer picks a name (imported_object_name) and a path
// (imported_layer_path) per layer, makes them unique across its layers
// (dedupe_layer_paths), fills a LayerInput and calls build_imported_layer,
// which replaces credentials by Secret references, strips nulls, writes the
// document as TOML and runs it through the spec validator: findings become
// warnings, never errors.
//
// Included by the importers and the import commands only: it holds JSON values.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/json.hpp"
#include "wm/spec/validate.hpp"

namespace wm::importers {

struct ImportOptions {
    std::string owner = "admins";             // metadata.owner of every document
    std::string prefix = "layers/imported";   // directory of the layers, from the working-copy root
    std::optional<Json> selector;             // table form of the label selector; none: every host
    std::int64_t precedence = 400;

    // From the command line: the short-form selector is parsed ("invalid
    // selector: {}") and the prefix checked (is_layer_prefix; "--prefix {}: not
    // a directory inside the working copy"); both are usage errors.
    static Expected<ImportOptions> from_args(std::string owner, const std::optional<std::string>& selector,
                                             std::int64_t precedence, std::string prefix);
};

// What `import hiera` hands the Hiera importer in place of ImportOptions:
// the levels of the hierarchy give each layer its selector and precedence.
struct HieraImportOptions {
    std::string owner = "admins";
    std::string prefix = "layers/hiera";        // one subdirectory per level below it
    std::map<std::string, std::string> facts;  // variable of the hierarchy's paths -> label key
};

// A prefix that stays inside the working copy: after removing trailing "/",
// not empty and not absolute, and no piece between slashes empty, starting
// with ".", holding a backslash or a control character.
bool is_layer_prefix(std::string_view prefix);
// The usage error for a prefix that is not one.
Error layer_prefix_error(std::string_view prefix);

// What an importer hands to build_imported_layer.
struct LayerInput {
    std::string name;                   // metadata.name
    std::string path;                   // layer file, relative to the working-copy root
    std::string source;                 // what was imported, as shown to the user
    std::vector<std::string> warnings;  // the importer's notes, in order
    std::string agent_kind;             // spec.agentKind
    Json spec = Json::object();         // further spec entries (Telegraf's tags)
    Json instances = Json::object();    // instance key -> { options = {...}, ... }
};

struct ImportedFile {
    std::string path;  // relative to the working-copy root
    std::string text;
};

struct ImportedLayer {
    std::string source;
    std::string path;
    std::string text;                    // the layer document
    std::vector<std::string> instances;  // instance keys, ascending by bytes
    std::vector<ImportedFile> files;     // documents written beside the layer (Secrets)
    std::vector<std::string> secrets;    // names of the Secrets among `files`
    std::vector<std::string> warnings;   // the importer's notes, then the validation findings
};

// What the Hiera importer gives: its layers, and the notes that belong to no
// one layer (the command puts them after the first layer's warnings).
struct HieraImport {
    std::vector<ImportedLayer> layers;
    std::vector<std::string> notes;
};

// The error of a configuration that does not parse. The message alone is the
// error's text; the line, when known, rides along as this payload.
class ParseError final : public ErrorPayload {
public:
    explicit ParseError(std::optional<std::uint32_t> line) : line(line) {}
    std::optional<std::uint32_t> line;
};
Error parse_error(std::string message, std::optional<std::uint32_t> line = std::nullopt);

// "{source}: not valid TOML at line L, column C: {reader's message}" from an
// error of wm::read_toml; without a position " at line ..." is left out.
Error parse_error_at_line(std::string_view source, const Error& toml_error);

// "{source}: no components to import": a configuration that gave nothing.
Error no_components_to_import_error(std::string_view source);

// The one failure of the document builders: "not representable as TOML: {reason}".
class NotToml final : public ErrorPayload {};
Error not_toml(std::string_view reason);

// Lower-cased; a-z, 0-9 and the `keep` characters kept, every run of other
// characters one "-", no "-" at either end. May be empty.
std::string slugify(std::string_view text, std::u32string_view keep = {});

// "imported-" and the slug (keeping ".") of the path's file stem; `kind_word`
// stands in for a path without a file name and for a stem whose slug is empty.
// The last component is taken the way spec paths are read: "conf/" and
// "conf/." name conf.
std::string imported_object_name(std::string_view path, std::string_view kind_word);

// "{prefix}/{name}.toml", trailing "/" of the prefix and leading "imported-"
// of the name removed.
std::string imported_layer_path(const ImportOptions& options, std::string_view name);

// The input of a layer that stands alone: named by imported_object_name with
// the agent kind as the kind word, at imported_layer_path of that name.
LayerInput standalone_layer_input(std::string_view source, std::string_view agent_kind,
                                  const ImportOptions& options, std::vector<std::string> warnings, Json instances);

// A layer's name and file before it is built.
struct LayerTarget {
    std::string name;
    std::string path;
};
// Makes names and paths unique across one import: while a target's path or
// name equals an earlier one's, "-2" goes on both (before ".toml" in the path).
void dedupe_layer_paths(std::vector<LayerTarget>& targets);

// Nulls removed from tables and arrays; an array element that is a table of
// one key holding null becomes that key holding an empty table.
Json strip_null_values(Json value);

// Validation of one generated spec file: its canonical text, or the findings.
using SpecFileCheck = spec::FindingsOr<std::string> (*)(std::string_view path, std::string_view text);

struct RenderedDocument {
    std::string path;
    std::string text;
};
// Strips nulls, writes the document as TOML and validates it: the canonical
// text when valid; otherwise the plain text and one warning "{spec path}:
// {message}" per finding appended to `warnings`. Fails only with not_toml.
Expected<RenderedDocument> render_imported_document(std::string path, Json document,
                                                    std::vector<std::string>& warnings,
                                                    SpecFileCheck check = &spec::canonicalize_spec_file);

// A generated document: apiVersion "v1", the kind, metadata { name, owner,
// description } (no labels) and the spec table; for render_imported_document.
Json imported_document(std::string_view kind, std::string_view name, std::string_view owner,
                       std::string_view description, Json spec);

// The Layer document of `input` with the options' owner, selector and
// precedence. Credentials among the instances' options become Secret
// references with a value-less Secret document each (see credentials.hpp).
Expected<ImportedLayer> build_imported_layer(LayerInput input, const ImportOptions& options,
                                             SpecFileCheck check = &spec::canonicalize_spec_file);

}  // namespace wm::importers
