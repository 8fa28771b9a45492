#pragma once
// The tree of one Alloy file, built for an importer rather than an evaluator:
// literals become values, a dotted name becomes a reference, and every other
// expression is kept as its exact source text with the names it refers to.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace wm::importers::alloy {

// A dotted name as its parts: prometheus.scrape.default is {"prometheus", "scrape", "default"}.
using AlloyPath = std::vector<std::string>;

struct AlloyMember;

struct AlloyValue {
    struct Null {
        bool operator==(const Null&) const = default;
    };
    struct Bool {
        bool value = false;
        bool operator==(const Bool&) const = default;
    };
    struct Number {
        std::string text;  // as written, with a folded leading minus
        bool operator==(const Number&) const = default;
    };
    struct String {
        std::string text;  // decoded
        bool operator==(const String&) const = default;
    };
    struct Array {
        std::vector<AlloyValue> items;
        bool operator==(const Array&) const;
    };
    struct Object {
        std::vector<AlloyMember> members;  // source order, repeated keys kept
        bool operator==(const Object&) const;
    };
    struct Ref {
        AlloyPath path;  // at least one part
        bool operator==(const Ref&) const = default;
    };
    // Any other expression: its source text from its first token to its last
    // (comments and line breaks included) and the references found in it.
    struct Raw {
        std::string text;
        std::vector<AlloyPath> refs;
        bool operator==(const Raw&) const = default;
    };

    using Node = std::variant<Null, Bool, Number, String, Array, Object, Ref, Raw>;
    Node node;

    AlloyValue() = default;
    template <class T>
        requires std::is_constructible_v<Node, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, AlloyValue>)
    AlloyValue(T&& alternative) : node(std::forward<T>(alternative)) {}

    template <class T>
    bool is() const { return std::holds_alternative<T>(node); }
    template <class T>
    const T* get_if() const { return std::get_if<T>(&node); }

    // Null, Bool, Number, String or Ref.
    bool is_scalar() const;

    bool operator==(const AlloyValue&) const = default;
};

struct AlloyMember {
    std::string key;
    AlloyValue value;
    bool operator==(const AlloyMember&) const = default;
};

inline bool AlloyValue::Array::operator==(const Array& other) const { return items == other.items; }
inline bool AlloyValue::Object::operator==(const Object& other) const { return members == other.members; }

struct AlloyStatement;

// name = value
struct AlloyAttribute {
    std::string name;
    AlloyValue value;
    bool operator==(const AlloyAttribute&) const = default;
};

// name.parts "label" { body }
struct AlloyBlock {
    std::vector<std::string> comments;  // line comments kept with the block, without "//"
    std::vector<std::string> name;      // at least one part
    std::optional<std::string> label;   // an identifier when present
    std::vector<AlloyStatement> body;
    bool operator==(const AlloyBlock&) const;
};

struct AlloyStatement {
    std::variant<AlloyAttribute, AlloyBlock> node;

    AlloyStatement(AlloyAttribute a) : node(std::move(a)) {}
    AlloyStatement(AlloyBlock b) : node(std::move(b)) {}

    const AlloyAttribute* attribute() const { return std::get_if<AlloyAttribute>(&node); }
    const AlloyBlock* block() const { return std::get_if<AlloyBlock>(&node); }
    bool operator==(const AlloyStatement&) const = default;
};

inline bool AlloyBlock::operator==(const AlloyBlock& other) const {
    return comments == other.comments && name == other.name && label == other.label && body == other.body;
}

struct AlloyFile {
    std::vector<std::string> header_comments;  // line comments before the first token
    std::vector<AlloyStatement> body;
};

// Appends the references inside a value, in order: each element of an Array,
// each member value of an Object, a Ref's path, a Raw's refs.
void collect_value_references(const AlloyValue& value, std::vector<AlloyPath>& out);

// The name parts joined with ".".
std::string alloy_block_name(const AlloyBlock& block);
// The block name, then a blank and the label in double quotes when there is one.
std::string alloy_block_id(const AlloyBlock& block);

// The value of the first attribute called `name` among the statements (blocks
// are not searched), or null.
const AlloyValue* find_alloy_attribute(const std::vector<AlloyStatement>& statements, std::string_view name);

}  // namespace wm::importers::alloy
