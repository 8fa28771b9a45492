#include "wm/importers/mib/definitions.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace wm::importers::mib {

namespace {

struct Root {
    std::string_view name;
    std::vector<std::uint32_t> arcs;
};

const std::vector<Root>& roots() {
    static const std::vector<Root> table = {
        {"ccitt", {0}},
        {"iso", {1}},
        {"joint-iso-ccitt", {2}},
        {"zeroDotZero", {0, 0}},
        {"org", {1, 3}},
        {"dod", {1, 3, 6}},
        {"internet", {1, 3, 6, 1}},
        {"directory", {1, 3, 6, 1, 1}},
        {"mgmt", {1, 3, 6, 1, 2}},
        {"mib-2", {1, 3, 6, 1, 2, 1}},
        {"system", {1, 3, 6, 1, 2, 1, 1}},
        {"interfaces", {1, 3, 6, 1, 2, 1, 2}},
        {"transmission", {1, 3, 6, 1, 2, 1, 10}},
        {"experimental", {1, 3, 6, 1, 3}},
        {"private", {1, 3, 6, 1, 4}},
        {"enterprises", {1, 3, 6, 1, 4, 1}},
        {"security", {1, 3, 6, 1, 5}},
        {"snmpV2", {1, 3, 6, 1, 6}},
        {"snmpDomains", {1, 3, 6, 1, 6, 1}},
        {"snmpProxys", {1, 3, 6, 1, 6, 2}},
        {"snmpModules", {1, 3, 6, 1, 6, 3}},
    };
    return table;
}

constexpr std::array<std::string_view, 9> kMacros = {
    "OBJECT-TYPE",        "MODULE-IDENTITY",   "OBJECT-IDENTITY",    "NOTIFICATION-TYPE",  "TRAP-TYPE",
    "OBJECT-GROUP",       "NOTIFICATION-GROUP", "MODULE-COMPLIANCE", "AGENT-CAPABILITIES",
};
constexpr std::string_view kObjectIdentifier = "OBJECT IDENTIFIER";

// The decimal value of a word of ASCII digits, or nothing when the word holds
// anything else or the value does not fit in 32 bits.
std::optional<std::uint32_t> u32_number(std::string_view word, bool& all_digits) {
    all_digits = !word.empty();
    std::uint64_t value = 0;
    bool fits = true;
    for (char c : word) {
        if (c < '0' || c > '9') {
            all_digits = false;
            return std::nullopt;
        }
        if (fits) {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            fits = value <= 0xFFFFFFFFull;
        }
    }
    if (!all_digits || !fits) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// Reads the value between "{" and "}" into a parent name and sub-identifiers.
void read_value(std::span<const MibToken> value, MibDefinition& def) {
    std::size_t p = 0;
    while (p < value.size()) {
        const MibToken& token = value[p];
        if (token.kind != MibTokenKind::Word) {
            ++p;
            continue;
        }
        bool all_digits = false;
        const std::optional<std::uint32_t> number = u32_number(token.text, all_digits);
        if (all_digits) {
            def.sub_identifiers.push_back(number.value_or(0));  // too large counts as 0
            ++p;
            continue;
        }
        if (p + 1 < value.size() && is_symbol(value[p + 1], "(")) {
            // name(number): a root name at the start is the parent, any other
            // name just carries the number.
            if (p + 2 < value.size() && value[p + 2].kind == MibTokenKind::Word) {
                bool digits = false;
                if (auto arc = u32_number(value[p + 2].text, digits)) {
                    if (p == 0 && mib_root_arcs(token.text) != nullptr) {
                        def.parent = token.text;
                    } else {
                        def.sub_identifiers.push_back(*arc);
                    }
                }
            }
            p += 4;
            continue;
        }
        if (p == 0) def.parent = token.text;
        ++p;
    }
}

// Records "name, … FROM module" groups up to the closing ";" and returns the
// position after it (the end when there is none).
std::size_t read_imports(std::span<const MibToken> tokens, std::size_t at, std::string_view module,
                         std::vector<MibImport>& imports) {
    std::vector<std::string_view> names;
    bool module_next = false;
    int depth = 0;  // an object identifier value after a module name is skipped
    for (; at < tokens.size(); ++at) {
        const MibToken& token = tokens[at];
        if (is_symbol(token, ";")) return at + 1;
        if (is_symbol(token, "{")) ++depth;
        if (is_symbol(token, "}")) --depth;
        if (token.kind != MibTokenKind::Word || depth > 0) continue;
        if (module_next) {
            for (std::string_view name : names) imports.push_back({module, name, token.text});
            names.clear();
            module_next = false;
        } else if (token.text == "FROM") {
            module_next = true;
        } else {
            names.push_back(token.text);
        }
    }
    return tokens.size();
}

// The macro a definition starts with at `at` (the descriptor's position), and
// where its clause tokens begin; nothing when no definition starts there.
std::optional<std::pair<std::string_view, std::size_t>> definition_start(std::span<const MibToken> tokens,
                                                                         std::size_t at) {
    const MibToken& name = tokens[at];
    if (name.kind != MibTokenKind::Word || name.text[0] < 'a' || name.text[0] > 'z') return std::nullopt;
    if (at + 1 >= tokens.size() || tokens[at + 1].kind != MibTokenKind::Word) return std::nullopt;
    const std::string_view keyword = tokens[at + 1].text;
    for (std::string_view macro : kMacros) {
        if (keyword == macro) return std::pair{macro, at + 2};
    }
    if (keyword == "OBJECT" && at + 3 < tokens.size() && is_word(tokens[at + 2], "IDENTIFIER") &&
        is_assignment_token(tokens[at + 3])) {
        return std::pair{kObjectIdentifier, at + 3};
    }
    return std::nullopt;
}

void read_source(const MibSource& source, MibReading& out) {
    const std::vector<MibToken> tokens = tokenize_mib(source.text);
    const std::span<const MibToken> all(tokens);
    // Every definition has its "::=": grow the list once per text, and at
    // least twofold, rather than step by step.
    const auto assignments = static_cast<std::size_t>(std::count_if(tokens.begin(), tokens.end(), is_assignment_token));
    if (out.definitions.size() + assignments > out.definitions.capacity()) {
        out.definitions.reserve(std::max(out.definitions.size() + assignments, 2 * out.definitions.capacity()));
    }
    std::string_view module = source.label;
    std::size_t at = 0;
    while (at < tokens.size()) {
        const MibToken& token = tokens[at];
        if (token.kind == MibTokenKind::Word && at + 1 < tokens.size() && is_word(tokens[at + 1], "DEFINITIONS")) {
            module = token.text;
            out.modules.push_back(module);
            ++at;
            continue;
        }
        if (is_word(token, "IMPORTS")) {
            at = read_imports(all, at + 1, module, out.imports);
            continue;
        }
        const auto start = definition_start(all, at);
        if (!start) {
            ++at;
            continue;
        }
        const auto [macro, clause_begin] = *start;
        const auto assign = std::find_if(tokens.begin() + static_cast<std::ptrdiff_t>(clause_begin), tokens.end(),
                                         is_assignment_token);
        if (assign == tokens.end()) return;  // nothing more can be read from this text
        const auto assign_at = static_cast<std::size_t>(assign - tokens.begin());
        if (assign_at + 1 >= tokens.size() || !is_symbol(tokens[assign_at + 1], "{")) {
            at = assign_at + 1;  // an SMIv1 trap number and the like
            continue;
        }
        const std::size_t value_begin = assign_at + 2;
        std::size_t value_end = value_begin;
        while (value_end < tokens.size() && !is_symbol(tokens[value_end], "}")) ++value_end;

        MibDefinition def;
        def.module = module;
        def.name = token.text;
        def.macro = macro;
        read_value(all.subspan(value_begin, value_end - value_begin), def);
        def.clauses = read_mib_clauses(all.subspan(clause_begin, assign_at - clause_begin));
        out.definitions.push_back(std::move(def));
        at = value_end + 1;
    }
}

}  // namespace

const std::vector<std::uint32_t>* mib_root_arcs(std::string_view name) {
    for (const Root& root : roots()) {
        if (root.name == name) return &root.arcs;
    }
    return nullptr;
}

MibReading read_mib_definitions(std::span<const MibSource> sources) {
    MibReading out;
    for (const MibSource& source : sources) read_source(source, out);
    return out;
}

}  // namespace wm::importers::mib
