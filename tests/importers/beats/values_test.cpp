// Beats YAML as value trees: dotted keys expanded, values taken and put at
// dotted key paths.

#include <gtest/gtest.h>

#include <string>

#include "wm/core/json.hpp"
#include "wm/importers/beats/values.hpp"

namespace {

using namespace wm::importers::beats;
using wm::Json;

Json json_of(std::string_view text) { return wm::json::parse(text).value(); }

TEST(BeatsYaml, ExpandsDottedKeys) {
    struct Case {
        std::string yaml;
        std::string json;
    };
    const Case cases[] = {
        // Dotted and nested spellings read to the same tree.
        {"filebeat.inputs: [{type: log}]", R"({"filebeat": {"inputs": [{"type": "log"}]}})"},
        {"filebeat:\n  inputs: [{type: log}]", R"({"filebeat": {"inputs": [{"type": "log"}]}})"},
        // A table under the head takes the dotted key's value beside its own.
        {"a.b: 1\na: {c: 2}", R"({"a": {"b": 1, "c": 2}})"},
        // A scalar under the head is replaced.
        {"a: 5\na.b: 1", R"({"a": {"b": 1}})"},
        // Tables meeting at one key merge one level deep only.
        {"a: {b: {x: 1}}\na.b: {y: 2}", R"({"a": {"b": {"x": 1, "y": 2}}})"},
        {"a: {b: {x: {p: 1}}}\na.b: {x: {q: 2}}", R"({"a": {"b": {"x": {"q": 2}}}})"},
        // Inside list elements too; dotted string values stay as they are.
        {"l: [{x.y: a.b}]", R"({"l": [{"x": {"y": "a.b"}}]})"},
        // An empty segment is an ordinary empty key.
        {"a..b: 1", R"({"a": {"": {"b": 1}}})"},
        // The YAML 1.1 booleans Beats read; quoted words stay strings.
        {"a: yes\nb: off\nc: 'on'\nd: No", R"({"a": true, "b": false, "c": "on", "d": false})"},
    };
    for (const Case& c : cases) {
        auto tree = read_beats_yaml("f.yml", c.yaml);
        ASSERT_TRUE(tree) << c.yaml << ": " << tree.error().full_text();
        EXPECT_EQ(*tree, json_of(c.json)) << c.yaml;
    }
}

TEST(BeatsYaml, ErrorsNameTheFile) {
    for (std::string_view bad : {"a: [1", "a: 1\na: 2"}) {
        auto tree = read_beats_yaml("conf/filebeat.yml", bad);
        ASSERT_FALSE(tree) << bad;
        EXPECT_EQ(tree.error().full_text().rfind("conf/filebeat.yml: not valid YAML: ", 0), 0u)
            << tree.error().full_text();
    }
}

TEST(BeatsYaml, DottedKeysCannotNestWithoutBound) {
    std::string key = "k";
    for (int i = 0; i < 127; ++i) key += ".k";
    ASSERT_TRUE(read_beats_yaml("f.yml", key + ": 1"));
    auto deep = read_beats_yaml("f.yml", "a: {" + key + ": 1}");
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().full_text(), "f.yml: tables nest more than 128 levels deep once dotted keys are expanded");
    std::string huge = "k";
    for (int i = 0; i < 200000; ++i) huge += ".k";
    EXPECT_FALSE(read_beats_yaml("f.yml", huge + ": 1"));
}

TEST(BeatsKeyPaths, TakeRemovesWhatItEmpties) {
    struct Case {
        std::string tree;
        std::string path;
        std::optional<std::string> taken;
        std::string after;
    };
    const Case cases[] = {
        {R"({"a": {"b": 1}})", "a.b", "1", "{}"},
        {R"({"a": {"b": 1, "c": 2}})", "a.b", "1", R"({"a": {"c": 2}})"},
        {R"({"a": 5})", "a.b", std::nullopt, R"({"a": 5})"},
        {R"({"a": {}})", "a.b", std::nullopt, "{}"},
        {R"({"a": {"b": {"c": [1]}}, "d": 1})", "a.b.c", "[1]", R"({"d": 1})"},
        {R"({"x": 1})", "a", std::nullopt, R"({"x": 1})"},
    };
    for (const Case& c : cases) {
        Json tree = json_of(c.tree);
        std::optional<Json> taken = take_key_path(tree, c.path);
        ASSERT_EQ(taken.has_value(), c.taken.has_value()) << c.tree;
        if (taken) {
            EXPECT_EQ(*taken, json_of(*c.taken)) << c.tree;
        }
        EXPECT_EQ(tree, json_of(c.after)) << c.tree;
    }
}

TEST(BeatsKeyPaths, InsertCreatesTablesButNeverReplacesAValue) {
    Json tree = Json::object();
    insert_key_path(tree, "a.b.c", 1);
    insert_key_path(tree, "a.d", 2);
    EXPECT_EQ(tree, json_of(R"({"a": {"b": {"c": 1}, "d": 2}})"));

    for (std::string_view text : {R"({"a": 5})", R"({"a": null})", R"({"a": [1]})"}) {
        Json blocked = json_of(text);
        insert_key_path(blocked, "a.b", 1);
        EXPECT_EQ(blocked, json_of(text));
    }
    insert_key_path(tree, "a", "replaced");
    EXPECT_EQ(tree, json_of(R"({"a": "replaced"})"));
}

}  // namespace
