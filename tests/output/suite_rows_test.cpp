#include <gtest/gtest.h>

#include "wm/output/suite_rows.hpp"
#include "wm/spec/test_records.hpp"

namespace wm::output {
namespace {

TEST(SuiteRows, NotifyEntriesNameTheKindAndUrl) {
    std::vector<spec::SuiteNotify> entries(3);
    entries[0].kind = spec::SuiteNotifyKind::Webhook;
    entries[0].url = "https://hooks.example/x";
    entries[1].kind = spec::SuiteNotifyKind::Github;
    entries[1].url = "https://api.github.example";
    entries[2].kind = spec::SuiteNotifyKind::Gitlab;
    entries[2].url = "";
    EXPECT_EQ(format_suite_notify_entries(entries),
              (std::vector<std::string>{"webhook:https://hooks.example/x", "github:https://api.github.example",
                                        "gitlab:"}));
    EXPECT_TRUE(format_suite_notify_entries({}).empty());
}

}  // namespace
}  // namespace wm::output
