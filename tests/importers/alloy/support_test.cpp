#include "wm/importers/alloy/support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/importers/alloy/parser.hpp"

namespace wm::importers::alloy {
namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("wm-alloy-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(AlloySupport, ListsAlloyFilesOnly) {
    TempDir dir;
    for (const char* name : {"b.alloy", "a.alloy", "c.ALLOY", "d.alloy.bak", ".alloy", "e.alloy~", "noext"}) {
        std::ofstream(dir.path() / name) << "x = 1\n";
    }
    fs::create_directories(dir.path() / "sub.alloy");        // kept: the kind is not checked
    std::ofstream(dir.path() / "sub.alloy" / "f.alloy") << "";  // not entered

    std::vector<std::string> names;
    for (const fs::path& p : list_alloy_files(fs::directory_iterator(dir.path()))) {
        EXPECT_EQ(p.parent_path(), dir.path());
        names.push_back(p.filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.alloy", "b.alloy", "sub.alloy"}));

    TempDir empty;
    EXPECT_TRUE(list_alloy_files(fs::directory_iterator(empty.path())).empty());
}

TEST(AlloySupport, LabelCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"My-Label.1", "my_label_1"},
        {"éü", "__"},
        {"Default-1", "default_1"},
        {"1st", "1st"},
        {"a b\tc", "a_b_c"},
        {"ok_9", "ok_9"},
        {"", ""},
    };
    for (const auto& [label, want] : cases) EXPECT_EQ(alloy_label_chars(label), want) << label;
}

TEST(AlloySupport, ObjectToMap) {
    const AlloyValue::Object object{{
        {"b", AlloyValue::Number{"1"}},
        {"a", AlloyValue::Number{"2"}},
        {"b", AlloyValue::Number{"3"}},
    }};
    std::vector<std::string> seen;
    const Json map = alloy_object_to_map(object.members, [&](const AlloyValue& v) {
        seen.push_back(v.get_if<AlloyValue::Number>()->text);
        return Json(v.get_if<AlloyValue::Number>()->text);
    });
    EXPECT_EQ(map, Json::parse(R"({"a": "2", "b": "3"})"));
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(alloy_object_to_map({}, [](const AlloyValue&) { return Json(); }), Json::object());
}

TEST(AlloySupport, BlockIds) {
    Expected<AlloyFile> file = parse_alloy("x = 1\nlogging {}\nprometheus.scrape \"node\" {\n  inner \"no\" {}\n}");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(block_ids(file->body), (std::vector<std::string>{"logging", R"(prometheus.scrape "node")"}));
}

}  // namespace
}  // namespace wm::importers::alloy
