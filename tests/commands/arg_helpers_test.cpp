#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "wm/commands/arg_helpers.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "wm-commands-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path write(const std::string& name, const std::string& content) const {
        auto p = path_ / name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The error a call throws, or nothing.
template <class F>
std::optional<Error> error_of(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e;
    }
    return std::nullopt;
}

TEST(KeyValueArgs, Pairs) {
    using Map = std::map<std::string, std::string>;
    EXPECT_EQ(parse_key_value_args({"env=prod", "tier=web"}), (Map{{"env", "prod"}, {"tier", "web"}}));
    EXPECT_EQ(parse_key_value_args({"a=1", "a=2"}), (Map{{"a", "2"}}));
    EXPECT_EQ(parse_key_value_args({"x=a=b", "k=", "a = b"}), (Map{{"x", "a=b"}, {"k", ""}, {"a ", " b"}}));
    EXPECT_EQ(parse_key_value_args({}), Map{});
    for (const char* bad : {"=v", "k", ""}) {
        auto error = error_of([&] { parse_key_value_args({"ok=1", bad}); });
        ASSERT_TRUE(error) << bad;
        EXPECT_EQ(error->message(), std::string("expected KEY=VALUE, got ") + bad);
        EXPECT_EQ(exit_code_of_error(*error), kExitUsage);
    }
}

TEST(SelectorOption, ParsesOrFailsAsUsage) {
    LabelSelector selector = parse_selector_option("stage in (prod),!decommissioned");
    EXPECT_EQ(selector.match_expressions.size(), 2u);
    auto error = error_of([] { parse_selector_option("stage in (prod"); });
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->message().starts_with("invalid selector: ")) << error->message();
    EXPECT_EQ(exit_code_of_error(*error), kExitUsage);
}

TEST(Files, TextFiles) {
    TempDir dir;
    EXPECT_EQ(read_text_file(dir.write("a.txt", "h\u00e9llo\n")), "h\u00e9llo\n");

    auto bad_utf8 = dir.write("b.bin", "ok\xff");
    auto error = error_of([&] { read_text_file(bad_utf8); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), bad_utf8.string() + ": stream did not contain valid UTF-8");
    EXPECT_EQ(exit_code_of_error(*error), kExitFailure);

    auto missing = dir.path() / "missing.txt";
    error = error_of([&] { read_text_file(missing); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), missing.string() + ": No such file or directory (os error 2)");

    error = error_of([&] { read_text_file(dir.path()); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), dir.path().string() + ": Is a directory (os error 21)");
}

TEST(Files, JsonFiles) {
    TempDir dir;
    EXPECT_EQ(read_json_file(dir.write("ok.json", " {\"a\": [1, 2.5]}\n")), json::parse(R"({"a":[1,2.5]})").value());

    struct Case {
        const char* content;
        const char* message;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"{} {}", "trailing characters at line 1 column 4"},
        {"{\n  \"token\": \"s3cr3t\"\n  \"x\": 1}", "at line 3 column 3"},
    };
    for (const Case& c : cases) {
        auto path = dir.write("bad.json", c.content);
        auto error = error_of([&] { read_json_file(path); });
        ASSERT_TRUE(error) << c.content;
        EXPECT_TRUE(error->message().starts_with(path.string() + ": ")) << error->message();
        EXPECT_NE(error->message().find(c.message), std::string::npos) << error->message();
        // The content of a file that may hold credentials is never echoed.
        EXPECT_EQ(error->message().find("s3cr3t"), std::string::npos) << error->message();
        EXPECT_EQ(exit_code_of_error(*error), kExitFailure);
    }
}

TEST(JsonTableRows, ObjectsOnly) {
    Result<std::vector<Json>> rows = json_table_rows({json::parse(R"({"a":1})").value(), Json::object()});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0], json::parse(R"({"a":1})").value());

    Result<std::vector<Json>> empty = json_table_rows({});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    for (const char* list : {R"([{"a":1},1,{"b":2}])", R"([[{"a":1}]])", "[null]"}) {
        Json array = json::parse(list).value();
        Result<std::vector<Json>> r = json_table_rows(array.get<std::vector<Json>>());
        ASSERT_FALSE(r) << list;
        EXPECT_EQ(r.error(), "a JSON table is an array of objects");
    }
}

}  // namespace
}  // namespace wm::commands
