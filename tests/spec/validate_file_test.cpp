// One spec file from path and text to the accepted file or its findings: the
// path rule, the first refusal on the road, the rules every document shares,
// the canonical size limit, and the canonical text of every kind read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/spec/canonical.hpp"
#include "wm/spec/document_writer.hpp"
#include "wm/spec/toml_value.hpp"
#include "wm/spec/validate.hpp"

namespace wm::spec {
namespace {

namespace fs = std::filesystem;

// "code|path|message" per finding, in order; "ok" when accepted.
std::string findings_of(std::string_view path, std::string_view text) {
    auto file = validate_spec_file(path, text);
    if (file) return "ok";
    std::string out;
    for (const Diagnostic& d : file.diagnostics()) {
        if (!out.empty()) out += "\n";
        out += d.code + "|" + d.path.value_or("") + "|" + d.message;
    }
    return out;
}

std::string layer(std::string_view name, std::string_view owner, std::string_view labels = "",
                  std::string_view spec = "precedence = 0\nagentKind = \"telegraf\"\nselector = {}\n") {
    return "apiVersion = \"v1\"\nkind = \"Layer\"\n\n[metadata]\nname = \"" + std::string(name) + "\"\nowner = \"" +
           std::string(owner) + "\"\n" + std::string(labels) + "\n[spec]\n" + std::string(spec);
}

TEST(SpecPath, Rule) {
    const std::pair<std::string, bool> cases[] = {
        {"x.toml", true},
        {"layers/team-a/web.toml", true},
        {"layers/caf\xC3\xA9 bar.toml", true},
        {".toml", false},
        {"toml", false},
        {"layers/web.TOML", false},
        {"/layers/web.toml", false},
        {"layers//web.toml", false},
        {"layers/./web.toml", false},
        {"layers/../web.toml", false},
        {"layers/.old/web.toml", false},
        {"layers\\web.toml", false},
        {"layers/a\tb.toml", false},
        {"layers/a\xC2\x85.toml", false},
        {"layers/a\xFF.toml", false},
        {"layers/" + std::string(1024 - 12, 'a') + ".toml", true},
        {"layers/" + std::string(1025 - 12, 'a') + ".toml", false},
    };
    for (const auto& [path, valid] : cases) {
        SCOPED_TRACE(path.substr(0, 40));
        EXPECT_EQ(is_valid_spec_path(path), valid);
        if (!valid) {
            // Refused before the text is looked at.
            auto file = validate_spec_file(path, "not toml at all [[[");
            ASSERT_FALSE(file);
            ASSERT_EQ(file.diagnostics().size(), 1u);
            const Diagnostic& d = file.diagnostics()[0];
            EXPECT_EQ(d.code, "spec.invalid_path");
            EXPECT_EQ(d.file, path);
            EXPECT_FALSE(d.path || d.line);
        }
    }
    EXPECT_EQ(format_diagnostic(validate_spec_file("/layers/web.toml", "").diagnostics()[0]),
              "error [syntax] /layers/web.toml: invalid spec path \"/layers/web.toml\" (spec.invalid_path)");
}

TEST(SpecFile, FirstRefusalOnTheRoad) {
    auto syntax = validate_spec_file("layers/web.toml", "apiVersion = \"v1\"\nkind = \"Layer\"\nx = = 1\n");
    ASSERT_FALSE(syntax);
    ASSERT_EQ(syntax.diagnostics().size(), 1u);
    const Diagnostic& d = syntax.diagnostics()[0];
    EXPECT_EQ(d.code, "spec.syntax");
    EXPECT_EQ(d.line, 3u);
    EXPECT_EQ(d.file, "layers/web.toml");
    EXPECT_FALSE(d.path);
    EXPECT_EQ(d.level, Level::L0);
    EXPECT_EQ(d.severity, Severity::Error);
    EXPECT_TRUE(format_diagnostic(d).starts_with("error [syntax] layers/web.toml:3: ")) << format_diagnostic(d);

    EXPECT_EQ(findings_of("layers/web.toml", "x = 1979-05-27\n"),
              "spec.syntax||datetime 1979-05-27 is not supported; quote it as a string");
    EXPECT_EQ(findings_of("layers/web.toml", "kind = \"Layer\"\n"), "spec.schema||missing apiVersion");
    // A schema error hides the rules.
    std::string bad_kind = layer("Web", "x", "", "precedence = 0\nagentKind = \"nope\"\nselector = {}\n");
    EXPECT_EQ(findings_of("routes/web.toml", bad_kind).substr(0, 12), "spec.schema|");
}

TEST(SpecFile, RuleFindingsSortedByMessage) {
    EXPECT_EQ(findings_of("routes/web.toml", layer("web", "Platform")),
              "spec.wrong_directory||a Layer must live under layers/\n"
              "spec.invalid_owner|metadata.owner|owner \"Platform\" is not a team slug");
    // Before the sort, the rules' own order: name, owner, directory.
    auto document = read_spec_document(std::get<Json>(parse_spec_toml(layer("Web", "Platform"))));
    ASSERT_TRUE(document) << document.error();
    std::vector<Diagnostic> findings = validate_spec_document("layer/web.toml", *document);
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0].code, "spec.invalid_name");
    EXPECT_EQ(findings[1].code, "spec.invalid_owner");
    EXPECT_EQ(findings[2].code, "spec.wrong_directory");

    // The sort is stable and compares bytes only.
    std::vector<Diagnostic> list(3);
    list[0].message = "b";
    list[0].code = "1";
    list[1].message = "a";
    list[2].message = "b";
    list[2].code = "2";
    sort_findings(list);
    EXPECT_EQ(list[0].message + list[1].code + list[2].code, "a12");
}

TEST(SpecFile, MetadataRules) {
    const std::string secret_spec = "grant = {}\n";
    auto secret = [&](std::string_view name) {
        return "apiVersion = \"v1\"\nkind = \"Secret\"\n[metadata]\nname = \"" + std::string(name) +
               "\"\nowner = \"ops\"\n[spec]\n" + secret_spec;
    };
    auto typed = [](std::string_view kind, std::string_view spec) {
        return "apiVersion = \"v1\"\nkind = \"" + std::string(kind) +
               "\"\n[metadata]\nname = \"x\"\nowner = \"ops\"\n[spec]\n" + std::string(spec);
    };
    const std::string rollout = "appliesTo = { agentKinds = [] }\nstages = [{ name = \"all\", selector = {} }]\n";
    std::string value_256 = "\"";
    for (int i = 0; i < 128; ++i) value_256 += "\xC3\xA9" "a";
    value_256 += "\"";

    struct Case {
        const char* name;
        std::string path;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"upper-case name", "layers/web.toml", layer("Web", "ops"),
         "spec.invalid_name|metadata.name|invalid Layer name \"Web\""},
        {"name of 253 bytes", "layers/web.toml", layer(std::string(253, 'a'), "ops"), "ok"},
        {"name of 254 bytes", "layers/web.toml", layer(std::string(254, 'a'), "ops"),
         "spec.invalid_name|metadata.name|invalid Layer name \"" + std::string(254, 'a') + "\""},
        {"name starting with -", "layers/web.toml", layer("-web", "ops"),
         "spec.invalid_name|metadata.name|invalid Layer name \"-web\""},
        {"name ending with .", "layers/web.toml", layer("web.", "ops"),
         "spec.invalid_name|metadata.name|invalid Layer name \"web.\""},
        {"secret name", "secrets/t.toml", secret("API_TOKEN_2"), "ok"},
        {"secret name with -", "secrets/t.toml", secret("api-token"),
         "spec.invalid_name|metadata.name|invalid Secret name \"api-token\""},
        {"owner with hyphen", "layers/web.toml", layer("web", "platform-team"), "ok"},
        {"owner of 64 bytes", "layers/web.toml", layer("web", std::string(64, 'a')),
         "spec.invalid_owner|metadata.owner|owner \"" + std::string(64, 'a') + "\" is not a team slug"},
        {"subdirectory of the kind directory", "layers/team-a/web.toml", layer("web", "ops"), "ok"},
        {"wrong directory", "layer/web.toml", layer("web", "ops"),
         "spec.wrong_directory||a Layer must live under layers/"},
        {"rollout policy", "policies/x.toml", typed("RolloutPolicy", rollout),
         "spec.wrong_directory||a RolloutPolicy must live under policies/rollout/"},
        {"rollout policy in place", "policies/rollout/x.toml", typed("RolloutPolicy", rollout), "ok"},
        {"data stream", "datastreams/x.toml", typed("DataStream", "signal = \"logs\"\n"),
         "spec.wrong_directory||a DataStream must live under streams/"},
        {"labels in key order", "layers/web.toml",
         layer("web", "ops", "labels = { zone = \"a\\tb\", Tier = \"x\", ok = \"fine\" }\n"),
         "spec.invalid_label|metadata.labels|invalid label \"Tier\"\n"
         "spec.invalid_label|metadata.labels|invalid label \"zone\""},
        {"label value of 256 characters", "layers/web.toml",
         layer("web", "ops", "labels = { a = " + value_256 + " }\n"), "ok"},
        {"label value of 257 characters", "layers/web.toml",
         layer("web", "ops", "labels = { a = " + value_256.substr(0, value_256.size() - 1) + "b\" }\n"),
         "spec.invalid_label|metadata.labels|invalid label \"a\""},
        {"bad key and bad value: one finding", "layers/web.toml", layer("web", "ops", "labels = { A = \"\\u0000\" }\n"),
         "spec.invalid_label|metadata.labels|invalid label \"A\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findings_of(c.path, c.text), c.expected);
    }
}

// A telegraf Layer whose inputs.cpu options hold `floats` times 1e300 (303
// bytes each in canonical form) and a string of `pad` bytes.
std::string float_layer(std::size_t floats, std::size_t pad) {
    std::string text = layer("big", "ops") + "\n[spec.instances.\"inputs.cpu\".options]\npad = \"" +
                       std::string(pad, 'p') + "\"\n";
    for (std::size_t i = 0; i < floats; ++i) text += "f" + std::to_string(i) + " = 1e300\n";
    return text;
}

TEST(SpecFile, CanonicalSizeLimit) {
    // Too large: the exact length, counted past what is kept.
    std::string big = float_layer(4000, 0);
    auto refused = validate_spec_file("layers/big.toml", big);
    ASSERT_FALSE(refused);
    ASSERT_EQ(refused.diagnostics().size(), 1u);
    auto tree = parse_spec_toml(big);
    auto document = read_spec_document(std::get<Json>(tree));
    ASSERT_TRUE(document);
    std::size_t full = write_canonical_document(to_json_value(*document), SpecKind::Layer,
                                                collect_source_comments(big))
                           .size();
    ASSERT_GT(full, kMaxCanonicalBytes);
    EXPECT_EQ(refused.diagnostics()[0].code, "spec.syntax");
    EXPECT_EQ(refused.diagnostics()[0].message,
              "file is " + std::to_string(full) + " bytes in canonical form, the limit is 1048576");

    // Padded to exactly the limit, and one byte over.
    auto base = canonicalize_spec_file("layers/big.toml", float_layer(3300, 0));
    ASSERT_TRUE(base) << base.diagnostics()[0].message;
    std::size_t pad = kMaxCanonicalBytes - base->size();
    auto at_limit = validate_spec_file("layers/big.toml", float_layer(3300, pad));
    ASSERT_TRUE(at_limit);
    EXPECT_EQ(at_limit->canonical.size(), kMaxCanonicalBytes);
    EXPECT_EQ(at_limit->path, "layers/big.toml");
    EXPECT_EQ(findings_of("layers/big.toml", float_layer(3300, pad + 1)),
              "spec.syntax||file is 1048577 bytes in canonical form, the limit is 1048576");
}

TEST(SpecFile, CanonicalizeMatchesValidate) {
    const std::string text = "# head\n" + layer("web", "ops", "labels = { b = \"1\" }\n") + "# tail\n";
    auto file = validate_spec_file("layers/web.toml", text);
    auto canonical = canonicalize_spec_file("layers/web.toml", text);
    ASSERT_TRUE(file && canonical);
    EXPECT_EQ(*canonical, file->canonical);
    EXPECT_EQ(*canonical,
              "# head\napiVersion = \"v1\"\nkind = \"Layer\"\n\n[metadata]\nname = \"web\"\nowner = \"ops\"\n"
              "labels = { b = \"1\" }\n\n[spec]\nprecedence = 0\nagentKind = \"telegraf\"\nselector = {}\n\n# tail\n");
    auto refused = canonicalize_spec_file("layer/web.toml", text);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.diagnostics(), validate_spec_file("layer/web.toml", text).diagnostics());
}

// Values equal by kind: integers by value whatever their storage, floats only
// to floats (with the sign of zero), the rest by type and content.
bool same_value(const Json& a, const Json& b) {
    if (a.is_number_float() || b.is_number_float()) {
        return a.is_number_float() && b.is_number_float() && a.get<double>() == b.get<double>() &&
               std::signbit(a.get<double>()) == std::signbit(b.get<double>());
    }
    if (a.is_number_integer() && b.is_number_integer()) {
        bool a_negative = a.is_number_integer() && !a.is_number_unsigned() && a.get<std::int64_t>() < 0;
        bool b_negative = b.is_number_integer() && !b.is_number_unsigned() && b.get<std::int64_t>() < 0;
        if (a_negative || b_negative) return a_negative && b_negative && a.get<std::int64_t>() == b.get<std::int64_t>();
        return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    }
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_value);
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !same_value(*it, *other)) return false;
        }
        return true;
    }
    return a == b;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether every finding comes from a kind's rules: the road itself (path,
// syntax, reading, size) accepted the file.
bool refused_by_kind_rules_only(const std::vector<Diagnostic>& findings) {
    return std::none_of(findings.begin(), findings.end(), [](const Diagnostic& d) {
        return d.code == "spec.invalid_path" || d.code == "spec.syntax" || d.code == "spec.schema" ||
               d.code == "spec.invalid_name" || d.code == "spec.invalid_owner" || d.code == "spec.wrong_directory" ||
               d.code == "spec.invalid_label";
    });
}

// Every document of the record corpus (all kinds), with comments added
// around it: its canonical text is accepted again unchanged, and reads back
// as the document's JSON form. Some documents of the corpus break a kind's
// rules on purpose (values the reader must keep); at least one of each kind
// is accepted.
TEST(SpecFile, CanonicalTextOfEveryKindReadsBack) {
    std::set<SpecKind> kinds;
    for (const auto& entry : fs::directory_iterator(fs::path(WM_TEST_FIXTURES) / "spec-roundtrip")) {
        if (entry.path().extension() != ".toml") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::string text = "# about this file\n" + read_file(entry.path()) + "\n# the end\n";
        auto tree = parse_spec_toml(text);
        auto document = read_spec_document(std::get<Json>(tree));
        ASSERT_TRUE(document) << document.error();
        std::string path = std::string(kind_directory(document->kind)) + entry.path().stem().string() + ".toml";

        auto first = validate_spec_file(path, text);
        if (!first && refused_by_kind_rules_only(first.diagnostics())) continue;  // a reader corpus, not a rules one
        ASSERT_TRUE(first) << format_diagnostic(first.diagnostics()[0]);
        kinds.insert(first->document.kind);
        auto second = validate_spec_file(path, first->canonical);
        ASSERT_TRUE(second) << format_diagnostic(second.diagnostics()[0]);
        EXPECT_EQ(second->canonical, first->canonical);
        EXPECT_TRUE(second->document == first->document);

        auto reread = parse_spec_toml(first->canonical);
        ASSERT_TRUE(std::holds_alternative<Json>(reread));
        EXPECT_TRUE(same_value(std::get<Json>(reread), to_json_value(*document)))
            << first->canonical << "\n" << json::to_pretty(to_json_value(*document));
    }
    EXPECT_EQ(kinds.size(), kSpecKinds.size());
}

}  // namespace
}  // namespace wm::spec
