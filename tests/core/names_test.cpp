#include "wm/core/names.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wm {
namespace {

TEST(NamesTest, ObjectNames) {
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"a", true},           {"7", true},          {"web-01.prod", true}, {"a..b", true},
        {"a--b", true},        {"-a", false},        {"a-", false},         {".a", false},
        {"a.", false},         {"Web", false},       {"a_b", false},        {"", false},
        {std::string(253, 'a'), true},               {std::string(254, 'a'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_valid_object_name(SpecKind::Layer, c.name), c.valid) << c.name;
    }
}

TEST(NamesTest, SecretNames) {
    EXPECT_TRUE(is_valid_object_name(SpecKind::Secret, "DB_PASSWORD"));
    EXPECT_TRUE(is_valid_object_name(SpecKind::Secret, "_x"));
    EXPECT_TRUE(is_valid_object_name(SpecKind::Secret, std::string(1000, 'A')));
    EXPECT_FALSE(is_valid_object_name(SpecKind::Secret, "db-password"));
    EXPECT_FALSE(is_valid_object_name(SpecKind::Secret, "db.password"));
    EXPECT_FALSE(is_valid_object_name(SpecKind::Secret, ""));
}

TEST(NamesTest, TeamSlugs) {
    EXPECT_TRUE(is_team_slug("platform"));
    EXPECT_TRUE(is_team_slug("team-"));
    EXPECT_TRUE(is_team_slug("9lives"));
    EXPECT_TRUE(is_team_slug(std::string(63, 'a')));
    EXPECT_FALSE(is_team_slug(std::string(64, 'a')));
    EXPECT_FALSE(is_team_slug("-team"));
    EXPECT_FALSE(is_team_slug("team.a"));
    EXPECT_FALSE(is_team_slug("team_a"));
    EXPECT_FALSE(is_team_slug("Team"));
    EXPECT_FALSE(is_team_slug(""));
}

TEST(NamesTest, LabelValuesCountCharactersAndRefuseControls) {
    std::string two_byte;
    for (int i = 0; i < 256; ++i) two_byte += "\xC3\xA9";  // é
    EXPECT_TRUE(is_valid_label_value(two_byte));
    EXPECT_FALSE(is_valid_label_value(two_byte + "e"));
    EXPECT_TRUE(is_valid_label_value(""));
    EXPECT_TRUE(is_valid_label_value("a\xC2\xA0" "b"));  // no-break space
    for (const char* bad : {"a\tb", "a\nb", "a\x7f", "a\xC2\x85", "\xff"}) {
        EXPECT_FALSE(is_valid_label_value(bad)) << bad;
    }
}

TEST(NamesTest, WordIdentifiers) {
    EXPECT_TRUE(is_word_identifier("_"));
    EXPECT_TRUE(is_word_identifier("Abc_9"));
    EXPECT_FALSE(is_word_identifier("a-b"));
    EXPECT_FALSE(is_word_identifier(""));
}

}  // namespace
}  // namespace wm
