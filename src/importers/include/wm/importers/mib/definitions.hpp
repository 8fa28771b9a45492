#pragma once
// The first reading of MIB module texts: module headers, what each module
// imports from where, and every definition that assigns an object
// identifier, with the clause values the object list needs.
//
// Everything that goes unrecognised (type assignments, textual conventions,
// macros, SEQUENCE types, SMIv1 traps with a bare number) yields nothing;
// there is no error path.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "wm/importers/mib/tokens.hpp"

namespace wm::importers::mib {

// One text to read: a label (a file's path as displayed) and its UTF-8 text.
// The label is the module name of definitions that stand before any
// DEFINITIONS header.
struct MibSource {
    std::string_view label;
    std::string_view text;
};

// One definition as read. The views point into the sources.
struct MibDefinition {
    std::string_view module;
    std::string_view name;
    std::vector<std::uint32_t> sub_identifiers;  // the numbers after the parent
    std::optional<std::string_view> parent;
    std::string_view macro;  // "OBJECT-TYPE", "OBJECT IDENTIFIER", …
    MibClauses clauses;
};

// "IMPORTS name FROM from" inside `module`.
struct MibImport {
    std::string_view module;
    std::string_view name;
    std::string_view from;
};

// The reading of all sources, in reading order; views point into them.
struct MibReading {
    std::vector<std::string_view> modules;  // header names, duplicates kept
    std::vector<MibDefinition> definitions;
    std::vector<MibImport> imports;
};

MibReading read_mib_definitions(std::span<const MibSource> sources);

// The built-in roots ("iso" 1, "mib-2" 1.3.6.1.2.1, "enterprises"
// 1.3.6.1.4.1, …): their arcs, or null for any other name.
const std::vector<std::uint32_t>* mib_root_arcs(std::string_view name);

}  // namespace wm::importers::mib
