// The canonical text of spec documents: the layout of a document (key orders,
// sections, comments) and the inline text and placement of single values.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "record_test_support.hpp"
#include "wm/core/json.hpp"
#include "wm/spec/canonical.hpp"
#include "wm/spec/inline_value.hpp"

namespace wm::spec {
namespace {

using record_testing::json_value;
using record_testing::toml_value;

// The canonical text of a source text: its value tree and its comments.
std::string canonical_of(std::string_view source, SpecKind kind) {
    return write_canonical_document(toml_value(source), kind, collect_source_comments(source));
}

TEST(CanonicalDocument, WorkedSuiteExample) {
    const std::string source = R"(# regression suite, every day
apiVersion = "v1"
kind = "Suite"

[spec]
timezone = "Europe/Berlin"
maxParallel = 4   # runner pool size
# flaky network
retries = 1
tests = [ "login", "search" ]
matrix = { device = ["desktop", "mobile"] }

[[spec.matrixExclude]]
user = "guest"
device = "mobile"

[[spec.cases]]
name = "checkout"
[spec.cases.params]
user = "guest"

[[spec.notify]]
on = "failure"
kind = "webhook"

[metadata]
owner = "qa"
name = "daily"
labels.tier = "gold"

# end
)";
    const std::string expected = R"(# regression suite, every day
apiVersion = "v1"
kind = "Suite"

[metadata]
name = "daily"
owner = "qa"
labels = { tier = "gold" }

[spec]
tests = ["login", "search"]
matrixExclude = [{ device = "mobile", user = "guest" }]
# flaky network
retries = 1
maxParallel = 4  # runner pool size
timezone = "Europe/Berlin"

[spec.matrix]
device = ["desktop", "mobile"]

[[spec.cases]]
name = "checkout"
params = { user = "guest" }

[[spec.notify]]
kind = "webhook"
on = "failure"

# end
)";
    EXPECT_EQ(canonical_of(source, SpecKind::Suite), expected);
    // The canonical text is its own canonical text, comments included.
    EXPECT_EQ(canonical_of(expected, SpecKind::Suite), expected);
}

struct LayoutCase {
    const char* name;
    SpecKind kind;
    std::string source;
    std::string expected;
};

TEST(CanonicalDocument, Layout) {
    const LayoutCase cases[] = {
        {"apiVersion and kind alone are two lines; top comments move with the first key", SpecKind::Secret,
         "# top\nkind = \"Secret\"\napiVersion = \"v1\"\nother = 1\n",
         "apiVersion = \"v1\"\n# top\nkind = \"Secret\"\n"},
        {"empty metadata and spec tables keep their headers", SpecKind::Secret,
         "apiVersion = \"v1\"\n[spec]\n[metadata]\n", "apiVersion = \"v1\"\n\n[metadata]\n\n[spec]\n"},
        {"metadata in its key order, other keys after", SpecKind::Layer,
         "[metadata]\nlabels = {}\nzz = 1\ndescription = \"d\"\nowner = \"o\"\nname = \"n\"\n",
         "[metadata]\nname = \"n\"\nowner = \"o\"\ndescription = \"d\"\nlabels = {}\nzz = 1\n"},
        {"a spec of sections only has no [spec] line; comments of tables without a header stay", SpecKind::Layer,
         "kind = \"Layer\"\n\n# the spec\n[spec]\n# all instances\n[spec.instances]\n"
         "[spec.instances.\"inputs.cpu\"]\npercpu = true\n",
         "kind = \"Layer\"\n\n# the spec\n# all instances\n\n[spec.instances.\"inputs.cpu\"]\npercpu = true\n"},
        {"keys outside the kind's order follow it in byte order", SpecKind::Secret,
         "[spec]\nzeta = 1\nBeta = 2\n\"a b\" = 4\nminAssurance = \"high\"\nalpha = 3\n",
         "[spec]\nminAssurance = \"high\"\nBeta = 2\n\"a b\" = 4\nalpha = 3\nzeta = 1\n"},
        {"array-of-tables elements: own headers, comments by index", SpecKind::Suite,
         "[spec]\n# first\n[[spec.cases]]\nname = \"a\"\n# second\n[[spec.cases]]\nparams = { x = 1 }\n"
         "name = \"b\" # eol b\n",
         "# first\n[[spec.cases]]\nname = \"a\"\n\n# second\n[[spec.cases]]\nname = \"b\"  # eol b\n"
         "params = { x = 1 }\n"},
        {"a browser section that turns inline keeps its header comment, loses the inner ones", SpecKind::Test,
         "[spec]\ntimeout = \"30s\"\n# the browser\n[spec.browser]\n# lost\nstartUrl = \"https://x\"\n",
         "[spec]\ntimeout = \"30s\"\n# the browser\nbrowser = { startUrl = \"https://x\" }\n"},
        {"a browser section in the browser order", SpecKind::Test,
         "[spec.browser]\nlocale = \"de-DE\"\nviewport = { width = 1, height = 2 }\nstartUrl = \"u\"\n",
         "[spec.browser]\nstartUrl = \"u\"\nviewport = { height = 2, width = 1 }\nlocale = \"de-DE\"\n"},
        {"small tables below options stay inline, large ones become sections", SpecKind::Layer,
         "[spec.instances.\"inputs.x\".options]\nsmall = { a = 1 }\nbig = { a = 1, b = 2, c = 3, d = 4, e = 5 }\n",
         "[spec.instances.\"inputs.x\".options]\nsmall = { a = 1 }\n\n"
         "[spec.instances.\"inputs.x\".options.big]\na = 1\nb = 2\nc = 3\nd = 4\ne = 5\n"},
        {"parameter declarations and files stay one line each", SpecKind::Test,
         "[spec.params.user]\ndefault = \"x\"\nrequired = true\ntype = \"string\"\n"
         "[spec.files.\"a.csv\"]\ntext = \"x\"\n",
         "[spec.params]\nuser = { type = \"string\", required = true, default = \"x\" }\n\n"
         "[spec.files]\n\"a.csv\" = { text = \"x\" }\n"},
        {"arrays of plain tables become sections, stage elements in their order", SpecKind::RolloutPolicy,
         "[[spec.stages]]\nbakeTime = \"1h\"\nselector = { matchLabels = { a = \"b\" } }\nname = \"canary\"\n",
         "[[spec.stages]]\nname = \"canary\"\nselector = { matchLabels = { a = \"b\" } }\nbakeTime = \"1h\"\n"},
        {"a comment of a key that is not written is dropped", SpecKind::Secret,
         "# gone\nextra = 1\n", ""},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canonical_of(c.source, c.kind), c.expected);
    }
}

TEST(CanonicalDocument, NotATable) {
    EXPECT_EQ(write_canonical_document(Json::array(), SpecKind::Layer, {}), "");
}

struct InlineCase {
    Json value;
    std::string text;
};

TEST(CanonicalInline, ValueTexts) {
    const InlineCase cases[] = {
        {Json(), "\"\""},
        {Json::array(), "[]"},
        {Json::object(), "{}"},
        {true, "true"},
        {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Json(std::int64_t{7}), "7"},  // a positive value held as signed
        {0.1, "0.1"},
        {2.0, "2.0"},
        {-0.0, "-0.0"},
        {1e21, "1000000000000000000000.0"},
        {json_value(R"([1, "a", [true], {"k": 1}])"), "[1, \"a\", [true], { k = 1 }]"},
        {json_value(R"({"z": 1, "a b": 2, "": 3})"), "{ \"\" = 3, \"a b\" = 2, z = 1 }"},
        {json_value(R"({"x": 1, "format": "f", "param": "p"})"), "{ param = \"p\", format = \"f\", x = 1 }"},
        {json_value(R"({"each": false, "a": 1})"), "{ each = false, a = 1 }"},
        {json_value(R"({"format": "{}", "where": {}, "targets": "db", "a": 1})"),
         "{ targets = \"db\", where = {}, format = \"{}\", a = 1 }"},
        {json_value(R"({"targets": 1, "a": 1})"), "{ a = 1, targets = 1 }"},
        {"tab\tquote\"back\\\x01\x7f\xC2\x85\xC3\xA9", "\"tab\\tquote\\\"back\\\\\\u0001\\u007F\\u0085\xC3\xA9\""},
        {"a\nb\n", "'''\na\nb\n'''"},
        {"a\r\nb", "\"a\\r\\nb\""},
        {"it's\n'''", "\"it's\\n'''\""},
        {"a\nb'", "\"a\\nb'\""},
    };
    for (const InlineCase& c : cases) {
        SCOPED_TRACE(json::to_compact(c.value));
        EXPECT_EQ(format_inline_value(c.value), c.text);
    }
    EXPECT_EQ(format_float_value(5e-324).size(), 326u);
    EXPECT_EQ(format_key("a.b"), "\"a.b\"");
    EXPECT_EQ(format_key(""), "\"\"");
    EXPECT_EQ(format_key("A-z_0"), "A-z_0");
}

TEST(CanonicalInline, ReferenceForms) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"secretRef": "s"})", true},   {R"({"param": "p", "x": 1})", true},
        {R"({"each": true, "format": "f"})", true}, {R"({"each": false})", false},
        {R"({"label": "zone"})", true},    {R"({"label": "zone", "x": 1})", false},
        {R"({"targets": "db"})", true},    {R"({"targets": 1})", false},
        {R"({})", false},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(is_reference_table(json_value(text)), expected);
    }
}

// A table of `n` entries whose inline text is `length` bytes: { a = "xx..." }.
Json table_of_length(std::size_t length) {
    const std::size_t frame = std::string("{ a = \"\" }").size();
    return Json{{"a", std::string(length - frame, 'x')}};
}

TEST(CanonicalInline, Placement) {
    const CommentPath spec = {"spec"};
    const CommentPath params = {"spec", "params"};
    const CommentPath case_row = {"spec", "cases", "0"};
    auto declaration = [](std::size_t length) {
        Json d = Json{{"type", "string"}, {"description", ""}};
        std::size_t frame = format_inline_table_ordered(d, declaration_key_order()).size();
        d["description"] = std::string(length - frame, 'd');
        return d;
    };
    Json declaration_120 = declaration(120);
    Json declaration_121 = declaration(121);

    struct Case {
        const char* name;
        std::string key;
        Json value;
        CommentPath path;
        bool compact;
        EntryPlacement expected;
    };
    using P = EntryPlacement;
    const Case cases[] = {
        {"array of strings", "x", json_value(R"(["a"])"), spec, false, P::Plain},
        {"two plain tables", "x", json_value(R"([{"a": 1}, {"b": 2}])"), spec, false, P::Section},
        {"matchExpressions by name", "matchExpressions", json_value(R"([{"key": "k", "operator": "In"}])"), spec,
         false, P::Plain},
        {"an element holds secretRef", "x", json_value(R"([{"a": 1}, {"secretRef": "s"}])"), spec, false, P::Plain},
        {"first element a number", "x", json_value(R"([1, {"a": 1}])"), spec, false, P::Plain},
        {"empty array", "x", Json::array(), spec, false, P::Plain},
        {"only param", "x", json_value(R"({"param": "p"})"), spec, false, P::Plain},
        {"param and format", "x", json_value(R"({"param": "p", "format": "f"})"), spec, false, P::Plain},
        {"param and more", "x", json_value(R"({"param": "p", "y": 1})"), spec, false, P::Section},
        {"table name list", "selector", json_value(R"({"a": {"b": 1}})"), spec, false, P::Plain},
        {"browser of startUrl and viewport", "browser", json_value(R"({"startUrl": "u", "viewport": {}})"), spec,
         false, P::Plain},
        {"browser with locale", "browser", json_value(R"({"startUrl": "u", "locale": "de"})"), spec, false,
         P::Section},
        {"compact, four short entries", "x", json_value(R"({"a": 1, "b": 2, "c": 3, "d": 4})"), spec, true,
         P::Plain},
        {"compact, five entries", "x", json_value(R"({"a": 1, "b": 2, "c": 3, "d": 4, "e": 5})"), spec, true,
         P::Section},
        {"compact, 80 bytes", "x", table_of_length(80), spec, true, P::Plain},
        {"compact, 81 bytes", "x", table_of_length(81), spec, true, P::Section},
        {"compact, holding a plain table", "x", json_value(R"({"a": {"b": 1}})"), spec, true, P::Section},
        {"compact, holding a reference", "x", json_value(R"({"a": {"param": "p"}})"), spec, true, P::Plain},
        {"with is compact", "with", json_value(R"({"a": 1})"), spec, false, P::Plain},
        {"not compact", "x", json_value(R"({"a": 1})"), spec, false, P::Section},
        {"declaration of 120 bytes", "p", declaration_120, params, false, P::Declaration},
        {"declaration of 121 bytes", "p", declaration_121, params, false, P::Section},
        {"long declaration named selector", "selector", declaration_121, params, false, P::Plain},
        {"declaration holding a table", "p", json_value(R"({"type": "table", "default": {}})"), params, false,
         P::Section},
        {"case params", "params", json_value(R"({"a": {"b": 1}})"), case_row, false, P::Plain},
        {"a file entry", "a.csv", json_value(R"({"text": "x"})"), CommentPath{"spec", "files"}, false, P::Plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(place_entry(c.key, c.value, c.path, c.compact), c.expected);
    }
    // A long declaration kept inline by name is written in byte order.
    EXPECT_EQ(format_inline_value(Json{{"type", "string"}, {"description", "d"}}),
              "{ description = \"d\", type = \"string\" }");
}

}  // namespace
}  // namespace wm::spec
