// The statement recogniser of the module scanner: a walk over the tokens
// that reads each top-level import and export statement. A statement that
// cannot be read is an error on its keyword's line, and the walk goes on
// right after the keyword. Only destructuring patterns recurse, and only as
// deep as kMaxPatternNesting.

#include <unordered_set>
#include <utility>

#include "wm/core/names.hpp"
#include "wm/spec/js_module.hpp"
#include "wm/spec/test_records.hpp"

namespace wm::spec {

namespace {

using Tokens = std::vector<ScriptToken>;
// A statement error's message, or nullptr on success.
using Problem = const char*;

constexpr Problem kOk = nullptr;

class Recogniser {
public:
    Recogniser(const Tokens& tokens, const std::optional<ScriptOrigin>& origin, bool allow_exports)
        : t_(tokens), n_(tokens.size()), origin_(origin), allow_exports_(allow_exports) {}

    ScanResult<ModuleScan> run() {
        std::size_t i = 0;
        std::uint32_t parens = 0;
        std::uint32_t brackets = 0;
        while (i < n_) {
            if (!starts_statement(i, parens, brackets)) {
                if (punct(i, '(')) ++parens;
                if (punct(i, ')') && parens > 0) --parens;
                if (punct(i, '[')) ++brackets;
                if (punct(i, ']') && brackets > 0) --brackets;
                ++i;
                continue;
            }
            const std::uint32_t line = t_[i].line;
            std::size_t next = i + 1;
            Problem problem = kOk;
            if (t_[i].text == "import") {
                problem = read_import(i, next);
            } else if (allow_exports_) {
                problem = read_export(i, next);
            } else {
                errors_.push_back(ScanError{ScanError::Kind::ExportNotAllowed, {}, {}, std::nullopt, line});
            }
            if (problem != kOk) {
                errors_.push_back(syntax_error(problem, line));
                next = i + 1;
            }
            i = next;
        }
        if (!errors_.empty()) return std::move(errors_);
        return std::move(scan_);
    }

private:
    // --- token tests -----------------------------------------------------------------

    bool punct(std::size_t i, char c) const {
        return i < n_ && t_[i].kind == ScriptTokenKind::Punct && t_[i].text.size() == 1 && t_[i].text[0] == c;
    }
    bool punct(std::size_t i, std::string_view p) const {
        return i < n_ && t_[i].kind == ScriptTokenKind::Punct && t_[i].text == p;
    }
    bool word(std::size_t i) const { return i < n_ && t_[i].kind == ScriptTokenKind::Word; }
    bool word(std::size_t i, std::string_view w) const { return word(i) && t_[i].text == w; }
    bool str(std::size_t i) const { return i < n_ && t_[i].kind == ScriptTokenKind::Str; }

    // A top-level "import" or "export" that is not a member name, a property
    // key, or a dynamic import / import.meta.
    bool starts_statement(std::size_t i, std::uint32_t parens, std::uint32_t brackets) const {
        const ScriptToken& t = t_[i];
        if (t.kind != ScriptTokenKind::Word || (t.text != "import" && t.text != "export")) return false;
        if (t.depth != 0 || parens != 0 || brackets != 0) return false;
        if (i > 0 && (punct(i - 1, '.') || punct(i - 1, "?."))) return false;
        if (punct(i + 1, ':') && i > 0 && (punct(i - 1, '{') || punct(i - 1, ','))) return false;
        if (t.text == "import" && (punct(i + 1, '(') || punct(i + 1, '.'))) return false;
        return true;
    }

    ScanError syntax_error(Problem message, std::uint32_t line) const {
        return ScanError{ScanError::Kind::Syntax, message, {}, origin_, line};
    }

    // A specifier names a TestModule; valid names are listed once each.
    void record_module_name(const std::string& specifier, std::uint32_t line) {
        if (!is_valid_object_name(SpecKind::TestModule, specifier)) {
            errors_.push_back(ScanError{ScanError::Kind::InvalidModuleName, {}, specifier, origin_, line});
            return;
        }
        if (seen_.insert(specifier).second) scan_.modules.push_back(specifier);
    }

    // An optional ";": the statement's end is past it, else past the token
    // before `p`.
    std::size_t take_statement_end(std::size_t& p) const {
        if (punct(p, ';')) return t_[p++].end;
        return t_[p - 1].end;
    }

    // The module string after "from" (or of a side-effect import) and an
    // optional ";": the specifier, checked as a module name, and the end of
    // the statement.
    Problem read_module_string(std::size_t& p, std::uint32_t line, std::string& specifier, std::size_t& end) {
        if (!str(p)) return "expected module name string after 'from'";
        specifier = t_[p++].text;
        end = take_statement_end(p);
        record_module_name(specifier, line);
        return kOk;
    }

    // After one element of a list: a "," (taken) or the list's `close` (left
    // for the caller); anything else, or no token, is `problem`.
    Problem after_element(std::size_t& p, char close, Problem problem) const {
        if (punct(p, ',')) {
            ++p;
            return kOk;
        }
        return punct(p, close) ? kOk : problem;
    }

    struct NameListProblems {
        Problem item;       // no name where an item starts
        Problem after_as;   // no name after "as"
        Problem separator;  // neither "," nor "}" after an item
    };

    // "a, b as c, }" from just after a "{" to just past its "}": each item
    // given to `add` as its name and the name after "as" (else the name again).
    template <class Add>
    Problem read_name_list(std::size_t& p, const NameListProblems& problems, Add&& add) const {
        while (!punct(p, '}')) {
            if (!word(p)) return problems.item;
            const std::string& name = t_[p++].text;
            const std::string* as = &name;
            if (word(p, "as")) {
                ++p;
                if (!word(p)) return problems.after_as;
                as = &t_[p++].text;
            }
            add(name, *as);
            if (Problem problem = after_element(p, '}', problems.separator); problem != kOk) return problem;
        }
        ++p;
        return kOk;
    }

    // --- import --------------------------------------------------------------------

    Problem read_import(std::size_t keyword, std::size_t& next) {
        ImportStatement statement;
        statement.start = t_[keyword].start;
        statement.line = t_[keyword].line;
        std::size_t p = keyword + 1;
        if (!str(p)) {
            Problem problem = kOk;
            if (word(p)) {
                statement.bindings.push_back({ImportBinding::Kind::Default, {}, t_[p].text});
                ++p;
                if (punct(p, ',')) problem = parse_import_clause(++p, statement.bindings);
            } else {
                problem = parse_import_clause(p, statement.bindings);
            }
            if (problem != kOk) return problem;
            if (!word(p, "from")) return "expected 'from' in import statement";
            ++p;
        }
        if (Problem problem = read_module_string(p, statement.line, statement.specifier, statement.end);
            problem != kOk) {
            return problem;
        }
        scan_.imports.push_back(std::move(statement));
        next = p;
        return kOk;
    }

    Problem parse_import_clause(std::size_t& p, std::vector<ImportBinding>& bindings) const {
        if (punct(p, '{')) {
            static constexpr NameListProblems kProblems = {"expected exported name in import { ... }",
                                                           "expected local identifier after 'as'",
                                                           "expected ',' or '}' in import { ... }"};
            return read_name_list(++p, kProblems, [&](const std::string& name, const std::string& as) {
                bindings.push_back({ImportBinding::Kind::Named, name, as});
            });
        }
        if (punct(p, '*')) {
            ++p;
            if (!word(p, "as")) return "expected 'as' after '*' in import statement";
            ++p;
            if (!word(p)) return "expected identifier after '* as'";
            bindings.push_back({ImportBinding::Kind::Namespace, {}, t_[p++].text});
            return kOk;
        }
        return "expected import bindings ({ ... }, * as ns, or default identifier)";
    }

    // --- export --------------------------------------------------------------------

    Problem read_export(std::size_t keyword, std::size_t& next) {
        ExportStatement statement;
        statement.start = t_[keyword].start;
        statement.end = t_[keyword].end;
        statement.line = t_[keyword].line;
        std::size_t p = keyword + 1;
        Problem problem = kOk;
        if (word(p, "const") || word(p, "let") || word(p, "var")) {
            problem = read_declarators(++p, statement.names);
            if (problem != kOk) return problem;
            statement.kind = ExportKind::Declaration;
            next = keyword + 1;  // the declaration itself is walked as ordinary tokens
        } else if (word(p, "function") || word(p, "class")) {
            ++p;
            if (!word(p)) return "expected identifier in exported declaration";
            statement.kind = ExportKind::Declaration;
            statement.names.push_back(t_[p].text);
            next = p;
        } else if (word(p, "default")) {
            statement.end = t_[p].end;
            ++p;
            if ((word(p, "function") || word(p, "class")) && word(p + 1)) {
                statement.kind = ExportKind::DefaultNamed;
                statement.name = t_[p + 1].text;
                next = p + 1;
            } else {
                statement.kind = ExportKind::Default;
                next = p;
            }
        } else if (punct(p, '{')) {
            problem = read_export_list(++p, statement);
            if (problem != kOk) return problem;
            next = p;
        } else if (punct(p, '*')) {
            problem = read_export_star(++p, statement);
            if (problem != kOk) return problem;
            next = p;
        } else {
            return "unsupported export syntax";
        }
        scan_.exports.push_back(std::move(statement));
        return kOk;
    }

    Problem read_declarators(std::size_t& p, std::vector<std::string>& names) const {
        for (;;) {
            if (Problem problem = parse_binding_pattern(p, names, 0); problem != kOk) return problem;
            if (punct(p, '=')) skip_initializer(++p);
            if (!punct(p, ',')) break;
            ++p;
        }
        if (names.empty()) return "expected binding name in export declaration";
        return kOk;
    }

    // export { a, b as c } [from 'm'], from just after the "{".
    Problem read_export_list(std::size_t& p, ExportStatement& statement) {
        static constexpr NameListProblems kProblems = {"expected identifier in export { ... }",
                                                       "expected identifier after 'as' in export { ... }",
                                                       "expected ',' or '}' in export { ... }"};
        Problem problem = read_name_list(p, kProblems, [&](const std::string& name, const std::string& as) {
            statement.bindings.push_back({name, as});
        });
        if (problem != kOk) return problem;
        if (!word(p, "from")) {
            statement.kind = ExportKind::Local;
            statement.end = take_statement_end(p);
            return kOk;
        }
        statement.kind = ExportKind::ReExport;
        return read_module_string(++p, statement.line, statement.specifier, statement.end);
    }

    // export * [as ns] from 'm', from just after the "*".
    Problem read_export_star(std::size_t& p, ExportStatement& statement) {
        statement.kind = ExportKind::ReExportAll;
        if (word(p, "as")) {
            ++p;
            if (!word(p)) return "expected identifier after 'export * as'";
            statement.kind = ExportKind::ReExportNamespace;
            statement.name = t_[p++].text;
        }
        if (!word(p, "from")) return "expected 'from' in export * statement";
        return read_module_string(++p, statement.line, statement.specifier, statement.end);
    }

    // One identifier or destructuring pattern, its bound names appended to
    // `names`. `level` counts the patterns around this one.
    Problem parse_binding_pattern(std::size_t& p, std::vector<std::string>& names, std::size_t level) const {
        if (word(p)) {
            names.push_back(t_[p++].text);
            return kOk;
        }
        const bool array = punct(p, '[');
        if (!array && !punct(p, '{')) return "expected identifier or destructuring pattern";
        if (level >= kMaxPatternNesting) return "destructuring pattern nests deeper than 256 levels";
        ++p;
        return array ? parse_array_pattern(p, names, level + 1) : parse_object_pattern(p, names, level + 1);
    }

    Problem parse_array_pattern(std::size_t& p, std::vector<std::string>& names, std::size_t level) const {
        for (;;) {
            if (p >= n_) return "unterminated destructuring array pattern";
            if (punct(p, ',')) {  // a hole
                ++p;
                continue;
            }
            if (punct(p, ']')) break;
            if (punct(p, "...")) ++p;
            if (Problem problem = parse_binding_pattern(p, names, level); problem != kOk) return problem;
            if (punct(p, '=')) skip_initializer(++p);
            if (Problem problem = after_element(p, ']', "expected ',' or ']' in destructuring pattern"); problem != kOk) {
                return problem;
            }
        }
        ++p;
        return kOk;
    }

    Problem parse_object_pattern(std::size_t& p, std::vector<std::string>& names, std::size_t level) const {
        for (;;) {
            if (p >= n_) return "unterminated destructuring object pattern";
            if (punct(p, '}')) break;
            Problem problem = kOk;
            if (word(p)) {
                const std::string& key = t_[p++].text;
                if (punct(p, ':')) {
                    problem = parse_binding_pattern(++p, names, level);
                } else {
                    names.push_back(key);  // shorthand
                }
            } else if (str(p)) {
                ++p;
                if (!punct(p, ':')) return "expected ':' after string property in destructuring";
                problem = parse_binding_pattern(++p, names, level);
            } else if (punct(p, '[')) {
                skip_computed_key(p);
                if (!punct(p, ':')) return "expected ':' after computed property in destructuring";
                problem = parse_binding_pattern(++p, names, level);
            } else if (punct(p, "...")) {
                problem = parse_binding_pattern(++p, names, level);
            } else {
                return "expected property name in destructuring pattern";
            }
            if (problem != kOk) return problem;
            if (punct(p, '=')) skip_initializer(++p);
            problem = after_element(p, '}', "expected ',' or '}' in destructuring pattern");
            if (problem != kOk) return problem;
        }
        ++p;
        return kOk;
    }

    // From a "[" to just past its matching "]" (or the end of the tokens).
    void skip_computed_key(std::size_t& p) const {
        std::size_t open = 0;
        for (; p < n_; ++p) {
            if (punct(p, '[')) ++open;
            if (punct(p, ']') && --open == 0) {
                ++p;
                return;
            }
        }
    }

    // Whether the token can be the last of an expression.
    bool can_end_expression(std::size_t i) const {
        const ScriptToken& t = t_[i];
        if (t.kind == ScriptTokenKind::Word) {
            static constexpr std::string_view kOperators[] = {"in",     "of",     "new",       "void",
                                                              "throw",  "return", "typeof",    "instanceof"};
            for (std::string_view w : kOperators) {
                if (t.text == w) return false;
            }
            return true;
        }
        if (t.kind == ScriptTokenKind::Punct) return punct(i, ')') || punct(i, ']') || punct(i, '}');
        return true;
    }

    // Whether the token carries on the expression before it across a line break.
    bool continues_expression(std::size_t i) const {
        const ScriptToken& t = t_[i];
        if (t.kind != ScriptTokenKind::Punct) return false;
        if (t.text == "?.") return true;
        return t.text.size() == 1 && std::string_view("&(*+,-./:<=>?[|").find(t.text[0]) != std::string_view::npos;
    }

    // Past an initializer: up to a ",", ";", "]" or "}" outside brackets, or
    // to a line break that ends the expression.
    void skip_initializer(std::size_t& p) const {
        std::size_t nesting = 0;
        for (; p < n_; ++p) {
            if (nesting == 0) {
                if (punct(p, ',') || punct(p, ';') || punct(p, ']') || punct(p, '}')) return;
                if (p > 0 && t_[p].line > t_[p - 1].line && can_end_expression(p - 1) && !continues_expression(p)) {
                    return;
                }
            }
            if (punct(p, '(') || punct(p, '[') || punct(p, '{')) {
                ++nesting;
            } else if ((punct(p, ')') || punct(p, ']') || punct(p, '}')) && nesting > 0) {
                --nesting;
            }
        }
    }

    const Tokens& t_;
    const std::size_t n_;
    const std::optional<ScriptOrigin>& origin_;
    const bool allow_exports_;
    ModuleScan scan_;
    std::unordered_set<std::string> seen_;
    ScanErrors errors_;
};

}  // namespace

ScanResult<ModuleScan> scan_module_statements(std::string_view text, const std::optional<ScriptOrigin>& origin,
                                              bool allow_exports) {
    auto tokens = lex_module_script(text, origin);
    if (!tokens) return tokens.errors();
    return Recogniser(*tokens, origin, allow_exports).run();
}

bool script_uses_modules(const Test& test) {
    if (!test.imports.empty()) return true;
    auto scan = scan_module_statements(test.script, std::nullopt, false);
    return !scan || !scan->imports.empty();
}

}  // namespace wm::spec
