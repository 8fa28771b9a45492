#pragma once
// MIB modules resolved into objects with numeric OIDs.
//
// parse_mib_module reads every given text at once and traces each
// definition's parent to a root. A parent name is looked up by definition,
// not by name alone: first in the definition's own module, then in the module
// its IMPORTS names for that parent, then as the last definition of the name
// anywhere, then among the built-in roots. So two modules may use one name
// for different nodes (UCD-SNMP-MIB's `version` node and KEEPALIVED-MIB's
// `version` scalar) without disturbing each other.
//
// Objects come sorted by OID (compare_mib_objects), so the objects at and
// below any OID form one contiguous run (mib_subtree).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"
#include "wm/importers/mib/definitions.hpp"

namespace wm::importers::mib {

enum class MibObjectKind { Node, Scalar, Table, Row, Column, Notification, Conformance };

// "node", "scalar", "table", "row", "column", "notification", "conformance".
std::string_view mib_object_kind_name(MibObjectKind kind);

struct MibObject {
    std::string name;
    std::string module;
    std::string oid;  // "1.3.6.1.2.1.1.1"; empty for a definition without parent and numbers
    MibObjectKind kind = MibObjectKind::Node;
    std::optional<std::string> syntax;
    std::optional<std::string> access;
    std::optional<std::string> units;
    std::vector<std::string> index;  // a row's index, inherited through AUGMENTS
    std::optional<std::string> description;
};

// A definition whose parent chain reaches no root (or loops, or runs longer
// than 64 steps). `parent` is the parent name it gives.
struct UnresolvedDefinition {
    std::string name;
    std::string module;
    std::string parent;
};

struct MibSet {
    std::vector<std::string> modules;  // header names in reading order, duplicates kept
    std::vector<MibObject> objects;    // in the order of compare_mib_objects
    std::vector<UnresolvedDefinition> unresolved;  // in reading order
};

MibSet parse_mib_module(std::span<const MibSource> sources);

// OIDs compared arc by arc as numbers (a prefix first), then names by bytes.
bool compare_mib_objects(const MibObject& a, const MibObject& b);

// The objects whose OID equals `oid` or begins with it followed by ".", as
// one run of the set's objects (found by binary search).
std::span<const MibObject> mib_subtree(const MibSet& set, std::string_view oid);

// An object by NAME or MODULE::NAME: the first such object in the set's
// order, or null.
const MibObject* find_mib_object(const MibSet& set, std::string_view name);

// The names that find_mib_object does not know, in the given order with
// repeats. Its error message reads "unknown object(s): foo, bar".
class UnknownObjects : public ErrorPayload {
public:
    explicit UnknownObjects(std::vector<std::string> names) : names(std::move(names)) {}
    std::vector<std::string> names;
};

// A usage error carrying UnknownObjects; null when every name is known.
std::optional<Error> unknown_objects(const MibSet& set, std::span<const std::string> names);

// The objects named (each NAME or MODULE::NAME) and every object below them,
// in the set's order, each once; every object without names. Fails only with
// UnknownObjects.
Expected<std::vector<const MibObject*>> select_mib_objects(const MibSet& set, std::span<const std::string> names);

// One line per plain NAME that several modules define, saying which one is
// used: "note: {name} is defined in {m1}, {m2}; using {m1}::{name}".
std::vector<std::string> ambiguous_name_notes(const MibSet& set, std::span<const std::string> names);

// "unresolved: {name} ({module}) is under {parent}, which no given file defines"
std::string unresolved_line(const UnresolvedDefinition& definition);

// JSON forms: an object with "name", "module", "oid", "kind" and, when
// present, "syntax", "access", "units", "description", and "index" when not
// empty; an unresolved definition with "name", "module", "parent".
Json mib_object_json(const MibObject& object);
Json unresolved_definition_json(const UnresolvedDefinition& definition);

// The listing: "modules", "objects" (the selected ones), "unresolved", and
// "telegraf" when options text is given.
Json mib_listing_json(const MibSet& set, std::span<const MibObject* const> selected,
                      const std::string* telegraf = nullptr);

// The same listing as pretty JSON text, byte for byte what the core writer
// makes of mib_listing_json (two-space indent, keys in byte order, no final
// line break), written straight from the objects: large sets need no tree.
void append_mib_listing_json(std::string& out, const MibSet& set, std::span<const MibObject* const> selected,
                             const std::string* telegraf = nullptr);

}  // namespace wm::importers::mib
