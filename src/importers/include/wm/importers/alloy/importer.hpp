#pragma once
// Alloy configurations into one Layer of the agent kind "alloy".
//
// Every component (a labelled block with a dotted name of two parts or more,
// outside the module and service blocks) becomes one instance keyed
// "{block name}.{cleaned label}". Plain settings go into the instance's
// `options`; attributes and blocks that need Alloy's own expressions (calls,
// operators, indexing, null) are written back as Alloy text into its `raw`,
// so nothing of a component is lost. What is not imported, renamed or left
// for the user to check becomes a note of the layer.
//
// When the configuration has a `declare "wendlemarch"` block, only the
// components inside it are imported.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/importers/alloy/tree.hpp"
#include "wm/importers/framework/layers.hpp"

namespace wm::importers::alloy {

// What one import gathers while it converts the components.
struct AlloyImportContext {
    std::vector<std::string> notes;
    // Component id -> instance key, for every component (renamed or not).
    // Of two components with one id the first is the one references reach.
    std::map<std::string, std::string, std::less<>> references;
};

// A `.alloy` file, or every `.alloy` file of a directory (in file-name order,
// each parsed on its own) as one configuration named "{directory}.alloy".
// Read failures name the file; a syntax error is a ParseError naming the
// file with the line and column inside that file.
Expected<ImportedLayer> import_alloy(const std::filesystem::path& path, const ImportOptions& options);

// The layer of one configuration text; `source` names it in notes and errors.
Expected<ImportedLayer> import_alloy_text(std::string_view source, std::string_view text,
                                          const ImportOptions& options);

// The layer of a configuration already parsed (one file, or the statements
// of several files joined in order).
Expected<ImportedLayer> import_alloy_file(std::string_view source, const AlloyFile& file,
                                          const ImportOptions& options);

// The options of a body. With `top` (a component's own body) attributes and
// blocks that need raw text are appended to `raw` instead; below the top no
// statement needs it (a block holding one goes to raw whole). Blocks whose
// order sorting would change are kept as an ordered `blocks` list at the top
// and noted below it.
Json alloy_body_to_options(AlloyImportContext& context, std::string_view key,
                           const std::vector<AlloyStatement>& body, bool top, std::vector<AlloyStatement>* raw);

// A value as a spec value: numbers as integers, else floats, else their text;
// a reference as { ref = "..." } pointing at the referenced component's key.
// Null and Raw give null (they go to raw text).
Json alloy_expr_to_value(const AlloyImportContext& context, const AlloyValue& value);

// Null and Raw need Alloy text, and so does any array or object holding them.
bool alloy_needs_raw(const AlloyValue& value);
// An attribute when its value does; a block when any statement of its body does.
bool alloy_statement_needs_raw(const AlloyStatement& statement);

// "{block name}.{label}", or the block name of an unlabelled block.
std::string alloy_component_id(const AlloyBlock& block);
// The block's display name: its name and, when labelled, the label in double
// quotes (alloy_block_id).
std::string alloy_block_display_name(const AlloyBlock& block);

// The label part of an instance key: one ASCII character per character
// (alloy_label_chars), "_" in front of an empty or digit-first result, "c_"
// in front of one that starts with the reserved word "wendlemarch".
std::string alloy_instance_label(std::string_view label);

// Appends the references of the statements: attribute values and, recursively,
// block bodies, in order (collect_value_references for one value).
void collect_alloy_statement_references(const std::vector<AlloyStatement>& statements,
                                        std::vector<AlloyPath>& out);

}  // namespace wm::importers::alloy
