#include <gtest/gtest.h>

#include <algorithm>

#include "temp_dir.hpp"
#include "wm/commands/list_helpers.hpp"
#include "wm/core/json.hpp"

namespace wm::commands {
namespace {

TEST(VersionOrder, Cases) {
    struct Case {
        const char* a;
        const char* b;
        int order;  // -1: a before b, 0: equal keys, 1: a after b
    };
    const Case cases[] = {
        {"v1.10.0", "1.9.9", 1},          // numbers, not text; the v is dropped
        {"1.2", "1.2.0", -1},             // equal numbers, then the text
        {"1.2.3", "1.2.3-rc1", -1},       // a pre-release takes no part in the numbers
        {"1.2.3+build", "1.2.3-rc1", -1},  // nor does build text; then the bytes: "+" before "-"
        {"V2.0", "1.0", -1},              // an upper-case V stays, so its major is 0
        {"vv3", "2.9", 1},                // every leading v goes
        {"1.2.3.10", "1.2.3.9", -1},      // a fourth part counts only as text
        {" 1.0\t", "1.0", 0},             // white space around the text is trimmed
        {"\u00a01.0", "1.0", 0},          // Unicode white space too
        {"99999999999999999999.1", "0.1", 1},  // a part too large for 64 bits is 0, then the text decides
        {"1.x.5", "1.0.5", 1},            // a part that is no number is 0, then the text decides
        {"", "0", -1},
        {"2", "10", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(version_less(c.a, c.b), c.order < 0);
        EXPECT_EQ(version_less(c.b, c.a), c.order > 0);
    }
    VersionKey key = version_sort_key(" v1.2.3-rc.1+b7 ");
    EXPECT_EQ(key.major, 1u);
    EXPECT_EQ(key.minor, 2u);
    EXPECT_EQ(key.patch, 3u);
    EXPECT_EQ(key.text, "1.2.3-rc.1+b7");
}

TEST(DirectoryOrder, ByFileNameBytes) {
    api::testing::TempDir dir;
    for (const char* name : {"b.js", "a.js", "B.js", "\xc3\xa9.js", "a"}) dir.write(name, "");
    std::vector<std::filesystem::directory_entry> entries(std::filesystem::directory_iterator(dir.path()), {});
    std::vector<std::string> names;
    for (const auto& entry : sort_dir_entries_by_name(entries)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"B.js", "a", "a.js", "b.js", "\xc3\xa9.js"}));
}

TEST(JsonListFilters, Cases) {
    const Json agents = json::parse(R"([{"id":1,"kind":"telegraf"},{"id":2,"kind":"vector"},
                                        {"id":3},{"id":4,"kind":7},{"id":5,"kind":"Vector"}])")
                            .value();
    auto ids = [](const Json& list) {
        std::vector<int> out;
        for (const Json& item : list) out.push_back(item.value("id", 0));
        return out;
    };
    EXPECT_EQ(ids(filter_agents_by_kind(agents, AgentKind::Vector)), (std::vector<int>{2}));
    EXPECT_EQ(ids(filter_agents_by_kind(agents, AgentKind::Logstash)), (std::vector<int>{}));
    EXPECT_EQ(ids(filter_agents_by_kind(agents, std::nullopt)), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(filter_agents_by_kind(Json("not a list"), std::nullopt), Json::array());

    const Json runs = json::parse(R"([{"id":1,"result":"passed"},{"id":2,"result":"Passed"},{"id":3,"result":null},
                                      {"id":4},{"id":5,"result":"failed"},{"id":6,"result":"passed "}])")
                          .value();
    EXPECT_EQ(ids(drop_passed_runs(runs)), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(drop_passed_runs(Json()), Json::array());

    EXPECT_EQ(json::to_compact(module_file_objects({{"lib/a.js", "export {}"}, {"b.js", ""}})),
              R"([{"content":"export {}","path":"lib/a.js"},{"content":"","path":"b.js"}])");
    EXPECT_EQ(module_file_objects({}), Json::array());
}

}  // namespace
}  // namespace wm::commands
