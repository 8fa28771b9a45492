#pragma once
// The tree of one Logstash pipeline configuration, as parse_lscl_config
// returns it. Every text is a copy of the source: strings keep their raw
// content (backslashes as written) and numbers their text; escapes are
// applied only by those who read values (unescape_lscl_string). Offsets are
// byte offsets into the parsed text.
//
//   input { beats { port => 5044 id => "main" } }
//   filter { if [type] == "syslog" { grok { match => { "message" => "%{X}" } } } }
//
// gives two sections; the filter section holds one branch whose clause has
// the condition text `[type] == "syslog"` and one grok plugin.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wm::importers::logstash {

struct LsclValue;
struct LsclSetting;
struct LsclHashEntry;
struct LsclItem;

enum class LsclSectionKind { Input, Filter, Output };

// "input", "filter", "output".
std::string_view lscl_section_name(LsclSectionKind kind);

struct LsclString {
    std::string content;  // between the quotes, raw
    char quote = '"';     // '"' or '\''
};

struct LsclBareword {
    std::string text;
};

struct LsclNumber {
    std::string text;  // as written: "-0.50", "5."
};

// `name { settings }`, as a plugin of a section or written as a value (a codec
// with its own settings).
struct LsclPlugin {
    // A bare name as written; a quoted name with its quotes ("\"json\"").
    std::string name;
    std::vector<LsclSetting> settings;  // in source order; names may repeat
    std::size_t offset = 0;             // first character of the name
};

struct LsclArray {
    std::vector<LsclValue> elements;
};

struct LsclHash {
    std::vector<LsclHashEntry> entries;  // in source order
};

struct LsclValue {
    std::variant<LsclPlugin, LsclBareword, LsclString, LsclNumber, LsclArray, LsclHash> node;
};

struct LsclSetting {
    // A bare name as written, or the raw content of a quoted name.
    std::string name;
    LsclValue value;
    std::size_t offset = 0;  // first character of the name
};

using LsclHashKey = std::variant<LsclString, LsclNumber, LsclBareword>;

struct LsclHashEntry {
    LsclHashKey key;
    LsclValue value;
};

// One `if` or `else if` with its body.
struct LsclClause {
    // The condition exactly as written, comments and inner white space
    // included, without the white space around it.
    std::string condition_text;
    std::size_t condition_offset = 0;
    std::vector<LsclItem> items;
};

struct LsclBranch {
    std::vector<LsclClause> clauses;                  // the `if`, then each `else if`
    std::optional<std::vector<LsclItem>> else_items;  // present when an `else` block follows
};

struct LsclItem {
    std::variant<LsclPlugin, LsclBranch> node;
};

struct LsclSection {
    LsclSectionKind kind = LsclSectionKind::Input;
    std::vector<LsclItem> items;
};

struct LsclConfig {
    std::vector<LsclSection> sections;  // in file order
};

// The text of a string under the `support_escapes` setting. Without it the
// raw content; with it a backslash before ", ', \, n, r, t or 0 gives that
// character (or line feed, carriage return, tab, NUL); any other backslash
// stays as written.
std::string unescape_lscl_string(const LsclString& string, bool support_escapes);

}  // namespace wm::importers::logstash
