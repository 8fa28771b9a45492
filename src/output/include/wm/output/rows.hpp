#pragma once
// Row and detail builders for list views whose cells are not plain field
// copies (composite cells, prefixes, nested lookups), and small list
// operations that pull texts out of replies. Nothing here fails: missing
// members, wrong types and non-arrays give "-", an empty text, no row or none.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"
#include "wm/output/table.hpp"

namespace wm::output {

// HOST, KIND, HEALTH (of the member "agent"), VALUE, COMPONENT.
TableRow agent_pipeline_row(const Json& item);
// One cell per grouping key (member of "key"), then "count".
TableRow agent_group_row(const Json& group, const std::vector<std::string>& keys);
// CHANGE SET, STATE, APPROVED, VALIDATED, AUTHOR, BASE, TITLE.
TableRow changeset_row(const Json& item);
// REVISION, CREATED, AUTHOR, CHANGE SET, [CHANGE when a path was given], MESSAGE.
TableRow log_entry_row(const Json& item, bool with_path);

// What the suite command worked out about one Suite file: the TESTS text, the
// number of matched Test files and the SELECTOR text.
struct SuiteListCells {
    std::string tests;
    std::size_t matched = 0;
    std::string selector;
};
// NAME, OWNER, TESTS, MATCHED, SELECTOR; the last three are "-" when the file
// did not read as a Suite (`suite` is none).
TableRow suite_list_row(const Json& file_item, const std::optional<SuiteListCells>& suite);
// TEST, ENTRY, OWNER, PATH of one matched Test file and the entry that matched it.
TableRow suite_test_row(const Json& test_item, std::string_view entry);

// OPTION, TYPE, REQUIRED, DEFAULT, DESCRIPTION of one schema property; none
// for a property marked "x-wm-hidden": true.
std::optional<TableRow> schema_option_row(std::string_view name, const Json& property,
                                          const std::set<std::string>& required);

// "{output_id}={sent_events_total}" of one element of a component's "outputs".
std::string component_output_text(const Json& output);

// A failed try of a suite case: its try number and test run id.
struct FailingTry {
    std::int64_t number = 1;
    std::string test_run;
    bool operator==(const FailingTry&) const = default;
};
std::optional<FailingTry> failing_try_run(const Json& try_item);

// The agent's "version" when its "agent_kind" names `kind`.
std::optional<std::string> agent_version_of_kind(const Json& agent, AgentKind kind);
// The string "kind" members of the agents, in order.
std::vector<std::string> collect_kind_strings(const Json& agents);
// Copies of the agents whose "kind" equals `kind`, in order.
std::vector<Json> select_items_of_kind(const Json& agents, std::string_view kind);
// The names of the kinds, in the order given.
std::vector<std::string> collect_agent_kind_names(std::span<const AgentKind> kinds);

// Cell texts of the elements of an array; nothing for a non-array.
std::vector<std::string> element_texts(const Json& value);
// The string elements of an array (others skipped); nothing for a non-array.
std::vector<std::string> string_elements(const Json& value);
// One field per member (key, cell text), keys ascending; none for a non-object.
std::vector<DetailField> object_detail_fields(const Json& object);
// Appends "  {item}\n" per item.
void append_indented_lines(const std::vector<std::string>& items, std::string& out);

// The spec tree as `diff` compares it: path to file bytes, none for a file
// absent on that side.
using SpecTreeEntries = std::map<std::string, std::optional<std::string>>;
// Gives the canonical bytes of a spec file, or none when the file has findings.
using Canonicalizer = std::function<std::optional<std::string>(std::string_view path, std::string_view bytes)>;
// One entry of the tree to compare, or none when the path filters drop it:
// absent files pass unchanged; a file that canonicalizes carries its
// canonical bytes, one with findings keeps the bytes read.
std::optional<std::optional<std::string>> canonical_tree_entry(
    std::string_view path, const std::optional<std::string>& bytes,
    const std::function<bool(std::string_view path)>& passes_filters, const Canonicalizer& canonicalize);
// The whole tree through canonical_tree_entry, in path order.
SpecTreeEntries canonical_tree_entries(const SpecTreeEntries& tree,
                                       const std::function<bool(std::string_view path)>& passes_filters,
                                       const Canonicalizer& canonicalize);

}  // namespace wm::output
