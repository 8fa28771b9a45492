// Name resolution: every definition's OID, its kind, a row's index (also
// through AUGMENTS), and the objects in OID order.

#include "wm/importers/mib/model.hpp"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>

#include "oid_order.hpp"

namespace wm::importers::mib {

namespace {

// At most this many parent steps lead from a definition to a root.
constexpr int kMaxParentSteps = 64;

using Arcs = std::vector<std::uint32_t>;

struct ModuleName {
    std::string_view module;
    std::string_view name;
    bool operator==(const ModuleName&) const = default;
};

struct ModuleNameHash {
    std::size_t operator()(const ModuleName& key) const noexcept {
        const std::size_t a = std::hash<std::string_view>{}(key.module);
        const std::size_t b = std::hash<std::string_view>{}(key.name);
        return a ^ (b + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
    }
};

MibObjectKind kind_of(const MibDefinition& def) {
    const std::string_view macro = def.macro;
    if (macro == "OBJECT-TYPE") {
        if (def.clauses.syntax && def.clauses.syntax->starts_with("SEQUENCE OF")) return MibObjectKind::Table;
        if (!def.clauses.index.empty() || !def.clauses.augments.empty()) return MibObjectKind::Row;
        return MibObjectKind::Scalar;
    }
    if (macro == "TRAP-TYPE" || macro == "NOTIFICATION-TYPE") return MibObjectKind::Notification;
    if (macro == "OBJECT-GROUP" || macro == "NOTIFICATION-GROUP" || macro == "MODULE-COMPLIANCE" ||
        macro == "AGENT-CAPABILITIES") {
        return MibObjectKind::Conformance;
    }
    return MibObjectKind::Node;
}

std::string oid_text(std::span<const std::uint32_t> arcs) {
    std::string out;
    out.reserve(arcs.size() * 4);
    char digits[10];
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        if (i > 0) out += '.';
        std::uint32_t value = arcs[i];
        std::size_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (n > 0) out += digits[--n];
    }
    return out;
}

// The resolution of one reading. A name stands for a definition of a module
// (the last one when a module defines a name twice); that pair is what the
// memo holds.
class Resolver {
public:
    explicit Resolver(const MibReading& reading) : reading_(reading) {
        const auto& defs = reading.definitions;
        groups_.reserve(defs.size());
        for (std::size_t i = 0; i < defs.size(); ++i) {
            const ModuleName key{defs[i].module, defs[i].name};
            auto [it, added] = group_of_.try_emplace(key, static_cast<std::uint32_t>(groups_.size()));
            if (added) groups_.push_back({});
            groups_[it->second].last = i;
            last_by_name_[defs[i].name] = it->second;
        }
        for (const MibImport& import : reading.imports) {
            imports_.insert_or_assign(ModuleName{import.module, import.name}, import.from);
        }
    }

    // Appends the arcs of a definition's OID to `out`; false (and nothing
    // appended) when it does not resolve.
    bool resolve(const MibDefinition& def, Arcs& out) {
        if (def.parent) {
            const Target target = lookup(def.module, *def.parent);
            if (target.group) {
                resolve_group(*target.group);
                const Group& parent = groups_[*target.group];
                if (parent.state != State::Done || parent.steps + 1 > kMaxParentSteps) return false;
                out.insert(out.end(), group_arcs_.begin() + parent.offset,
                           group_arcs_.begin() + parent.offset + parent.length);
            } else if (target.root != nullptr) {
                out.insert(out.end(), target.root->begin(), target.root->end());
            } else {
                return false;
            }
        }
        out.insert(out.end(), def.sub_identifiers.begin(), def.sub_identifiers.end());
        return true;
    }

    // The position of the definition that `name` stands for as seen from
    // `def`, when that definition resolves.
    std::optional<std::size_t> resolved_definition(const MibDefinition& def, std::string_view name) {
        const Target target = lookup(def.module, name);
        if (!target.group) return std::nullopt;
        resolve_group(*target.group);
        const Group& group = groups_[*target.group];
        if (group.state != State::Done) return std::nullopt;
        return group.last;
    }

private:
    enum class State : std::uint8_t { Unvisited, Active, Done, Failed };

    struct Group {
        std::size_t last = 0;  // the module's last definition of the name
        State state = State::Unvisited;
        int steps = 0;
        std::uint32_t offset = 0;  // its arcs in group_arcs_
        std::uint32_t length = 0;
    };

    // What a group's OID is built on: a root's arcs, or a resolved group's;
    // neither when the group fails.
    struct Base {
        const Arcs* root = nullptr;
        const Group* group = nullptr;
        int steps = 0;
        bool fails() const { return (root == nullptr && group == nullptr) || steps > kMaxParentSteps; }
    };

    struct Target {
        std::optional<std::uint32_t> group;
        const Arcs* root = nullptr;
    };

    // Same module, then the module IMPORTS names, then the last definition of
    // the name anywhere, then the built-in roots.
    Target lookup(std::string_view module, std::string_view name) const {
        if (auto it = group_of_.find({module, name}); it != group_of_.end()) return {it->second};
        if (auto from = imports_.find({module, name}); from != imports_.end()) {
            if (auto it = group_of_.find({from->second, name}); it != group_of_.end()) return {it->second};
        }
        if (auto it = last_by_name_.find(name); it != last_by_name_.end()) return {it->second};
        return {std::nullopt, mib_root_arcs(name)};
    }

    // Resolves a group and every group above it without recursion: walk up
    // to something known (a resolved or failed group, a root, no parent, an
    // unknown name or a loop), then fill in the path on the way back.
    void resolve_group(std::uint32_t start) {
        if (groups_[start].state == State::Done || groups_[start].state == State::Failed) return;
        path_.clear();
        std::uint32_t current = start;
        Base top;  // what the topmost group of the path stands on
        static const Arcs kNoArcs;
        while (true) {
            groups_[current].state = State::Active;
            path_.push_back(current);
            const MibDefinition& def = reading_.definitions[groups_[current].last];
            if (!def.parent) {
                top = Base{&kNoArcs, nullptr, 0};
                break;
            }
            const Target target = lookup(def.module, *def.parent);
            if (target.group) {
                const Group& parent = groups_[*target.group];
                if (parent.state == State::Unvisited) {
                    current = *target.group;
                    continue;
                }
                // A failed group, or an active one (a loop), gives nothing.
                if (parent.state == State::Done) top = Base{nullptr, &parent, parent.steps + 1};
            } else if (target.root != nullptr) {
                top = Base{target.root, nullptr, 1};
            }
            break;
        }
        for (std::size_t k = path_.size(); k-- > 0;) {
            Group& group = groups_[path_[k]];
            Base base = top;
            if (k + 1 < path_.size()) {
                const Group& parent = groups_[path_[k + 1]];
                base = parent.state == State::Done ? Base{nullptr, &parent, parent.steps + 1} : Base{};
            }
            if (base.fails()) {
                group.state = State::Failed;
                continue;
            }
            const std::vector<std::uint32_t>& own = reading_.definitions[group.last].sub_identifiers;
            // The parent's arcs live in the same list; copy them out before it grows.
            if (base.root != nullptr) {
                scratch_.assign(base.root->begin(), base.root->end());
            } else {
                scratch_.assign(group_arcs_.begin() + base.group->offset,
                                group_arcs_.begin() + base.group->offset + base.group->length);
            }
            group.offset = static_cast<std::uint32_t>(group_arcs_.size());
            group_arcs_.insert(group_arcs_.end(), scratch_.begin(), scratch_.end());
            group_arcs_.insert(group_arcs_.end(), own.begin(), own.end());
            group.length = static_cast<std::uint32_t>(group_arcs_.size() - group.offset);
            group.steps = base.steps;
            group.state = State::Done;
        }
    }

    const MibReading& reading_;
    std::vector<Group> groups_;
    std::unordered_map<ModuleName, std::uint32_t, ModuleNameHash> group_of_;
    std::unordered_map<std::string_view, std::uint32_t> last_by_name_;
    std::unordered_map<ModuleName, std::string_view, ModuleNameHash> imports_;
    std::vector<std::uint32_t> path_;
    std::vector<std::uint32_t> group_arcs_;  // the arcs of every resolved group, one after the other
    std::vector<std::uint32_t> scratch_;
};

// A row's index: its own INDEX, or that of the row it augments (followed
// through further AUGMENTS); empty when the augmented row is not known.
std::vector<std::string> row_index(Resolver& resolver, const MibReading& reading,
                                   const std::vector<MibObjectKind>& kinds, std::size_t row) {
    for (int step = 0; step <= kMaxParentSteps; ++step) {
        const MibDefinition& def = reading.definitions[row];
        if (def.clauses.augments.empty()) return def.clauses.index;
        const auto augmented = resolver.resolved_definition(def, def.clauses.augments.front());
        if (!augmented || kinds[*augmented] != MibObjectKind::Row) return {};
        row = *augmented;
    }
    return {};
}

}  // namespace

std::string_view mib_object_kind_name(MibObjectKind kind) {
    switch (kind) {
        case MibObjectKind::Node: return "node";
        case MibObjectKind::Scalar: return "scalar";
        case MibObjectKind::Table: return "table";
        case MibObjectKind::Row: return "row";
        case MibObjectKind::Column: return "column";
        case MibObjectKind::Notification: return "notification";
        case MibObjectKind::Conformance: return "conformance";
    }
    return "node";
}

MibSet parse_mib_module(std::span<const MibSource> sources) {
    MibReading reading = read_mib_definitions(sources);
    Resolver resolver(reading);
    std::vector<MibObjectKind> kinds;
    kinds.reserve(reading.definitions.size());
    for (const MibDefinition& def : reading.definitions) kinds.push_back(kind_of(def));

    MibSet set;
    set.modules.assign(reading.modules.begin(), reading.modules.end());

    // Resolve every definition into one arena of arcs, sort, then build each
    // object once, in its final place.
    struct Placed {
        std::size_t definition;
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::vector<Placed> placed;
    placed.reserve(reading.definitions.size());
    Arcs arcs;
    for (std::size_t i = 0; i < reading.definitions.size(); ++i) {
        const MibDefinition& def = reading.definitions[i];
        const std::size_t offset = arcs.size();
        if (resolver.resolve(def, arcs)) {
            placed.push_back({i, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(arcs.size() - offset)});
        } else {
            set.unresolved.push_back({std::string(def.name), std::string(def.module),
                                      std::string(def.parent.value_or(std::string_view{}))});
        }
    }
    auto arcs_of = [&](const Placed& p) { return std::span<const std::uint32_t>(arcs.data() + p.offset, p.length); };
    std::stable_sort(placed.begin(), placed.end(), [&](const Placed& a, const Placed& b) {
        const auto x = arcs_of(a);
        const auto y = arcs_of(b);
        if (!std::equal(x.begin(), x.end(), y.begin(), y.end())) {
            return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
        }
        return reading.definitions[a.definition].name < reading.definitions[b.definition].name;
    });

    set.objects.reserve(placed.size());
    for (const Placed& p : placed) {
        MibDefinition& def = reading.definitions[p.definition];
        MibObject& object = set.objects.emplace_back();
        object.name = def.name;
        object.module = def.module;
        object.oid = oid_text(arcs_of(p));
        object.kind = kinds[p.definition];
        if (object.kind == MibObjectKind::Scalar && def.parent) {
            const auto parent = resolver.resolved_definition(def, *def.parent);
            if (parent && kinds[*parent] == MibObjectKind::Row) object.kind = MibObjectKind::Column;
        }
        object.index = object.kind == MibObjectKind::Row ? row_index(resolver, reading, kinds, p.definition)
                                                         : def.clauses.index;
        // Only clause values that nothing reads again are moved out.
        object.syntax = std::move(def.clauses.syntax);
        object.access = std::move(def.clauses.access);
        object.units = std::move(def.clauses.units);
        object.description = std::move(def.clauses.description);
    }
    return set;
}

bool compare_mib_objects(const MibObject& a, const MibObject& b) {
    if (const int by_oid = compare_oids(a.oid, b.oid); by_oid != 0) return by_oid < 0;
    return a.name < b.name;
}

std::span<const MibObject> mib_subtree(const MibSet& set, std::string_view oid) {
    const std::vector<MibObject>& objects = set.objects;
    auto first = std::partition_point(objects.begin(), objects.end(),
                                      [&](const MibObject& object) { return compare_oids(object.oid, oid) < 0; });
    auto last = first;
    while (last != objects.end() && oid_within(last->oid, oid)) ++last;
    return {first, last};
}

const MibObject* find_mib_object(const MibSet& set, std::string_view name) {
    std::string_view module;
    if (const std::size_t sep = name.find("::"); sep != std::string_view::npos) {
        module = name.substr(0, sep);
        name = name.substr(sep + 2);
        if (module.empty()) return nullptr;
    }
    for (const MibObject& object : set.objects) {
        if (object.name == name && (module.empty() || object.module == module)) return &object;
    }
    return nullptr;
}

std::optional<Error> unknown_objects(const MibSet& set, std::span<const std::string> names) {
    std::vector<std::string> unknown;
    for (const std::string& name : names) {
        if (find_mib_object(set, name) == nullptr) unknown.push_back(name);
    }
    if (unknown.empty()) return std::nullopt;
    std::string message = "unknown object(s): ";
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        if (i > 0) message += ", ";
        message += unknown[i];
    }
    return Error(std::move(message), ErrorKind::Usage, std::make_shared<UnknownObjects>(std::move(unknown)));
}

Expected<std::vector<const MibObject*>> select_mib_objects(const MibSet& set, std::span<const std::string> names) {
    std::vector<const MibObject*> out;
    if (names.empty()) {
        out.reserve(set.objects.size());
        for (const MibObject& object : set.objects) out.push_back(&object);
        return out;
    }
    if (auto error = unknown_objects(set, names)) return std::move(*error);
    // Runs below the anchors either nest or do not meet; merge them.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const std::string& name : names) {
        const std::span<const MibObject> run = mib_subtree(set, find_mib_object(set, name)->oid);
        const auto begin = static_cast<std::size_t>(run.data() - set.objects.data());
        runs.emplace_back(begin, begin + run.size());
    }
    std::sort(runs.begin(), runs.end());
    std::size_t next = 0;
    for (const auto& [begin, end] : runs) {
        for (std::size_t i = std::max(begin, next); i < end; ++i) out.push_back(&set.objects[i]);
        next = std::max(next, end);
    }
    return out;
}

std::vector<std::string> ambiguous_name_notes(const MibSet& set, std::span<const std::string> names) {
    std::vector<std::string_view> plain;
    for (const std::string& name : names) {
        if (name.find("::") == std::string::npos && std::find(plain.begin(), plain.end(), name) == plain.end()) {
            plain.push_back(name);
        }
    }
    std::unordered_map<std::string_view, std::vector<std::string_view>> modules;
    for (std::string_view name : plain) modules[name];
    for (const MibObject& object : set.objects) {
        auto it = modules.find(object.name);
        if (it == modules.end()) continue;
        auto& list = it->second;
        if (std::find(list.begin(), list.end(), object.module) == list.end()) list.push_back(object.module);
    }
    std::vector<std::string> notes;
    for (std::string_view name : plain) {
        const auto& list = modules[name];
        if (list.size() < 2) continue;
        std::string note = "note: " + std::string(name) + " is defined in ";
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) note += ", ";
            note += list[i];
        }
        note += "; using " + std::string(list.front()) + "::" + std::string(name);
        notes.push_back(std::move(note));
    }
    return notes;
}

std::string unresolved_line(const UnresolvedDefinition& definition) {
    return "unresolved: " + definition.name + " (" + definition.module + ") is under " + definition.parent +
           ", which no given file defines";
}

}  // namespace wm::importers::mib
