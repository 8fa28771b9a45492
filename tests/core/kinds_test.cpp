#include "wm/core/kinds.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace wm {
namespace {

TEST(KindsTest, EveryNameParsesToItsOrdinalAndBack) {
    const char* agent_names[] = {"telegraf", "elastic-agent", "wendlemarch-agent", "vector",
                                 "logstash", "alloy",         "otelcol"};
    for (std::size_t i = 0; i < kAgentKinds.size(); ++i) {
        EXPECT_EQ(ordinal(kAgentKinds[i]), i);
        EXPECT_EQ(agent_kind_name(kAgentKinds[i]), agent_names[i]);
        Result<AgentKind> parsed = agent_kind_from_name(agent_names[i]);
        ASSERT_TRUE(parsed.ok()) << agent_names[i];
        EXPECT_EQ(*parsed, kAgentKinds[i]);
    }
    const char* spec_names[] = {"Layer",         "Route",          "Secret",     "Test",
                                "TestModule",    "Monitor",        "Suite",      "Usage",
                                "Workload",      "RolloutPolicy",  "ApprovalPolicy", "Settings",
                                "Placement",     "Template",       "Targets",    "Pipeline",
                                "Attachment",    "Environment",    "Destination", "DataStream",
                                "Fabric"};
    for (std::size_t i = 0; i < kSpecKinds.size(); ++i) {
        EXPECT_EQ(ordinal(kSpecKinds[i]), i);
        Result<SpecKind> parsed = spec_kind_from_name(spec_names[i]);
        ASSERT_TRUE(parsed.ok()) << spec_names[i];
        EXPECT_EQ(*parsed, kSpecKinds[i]);
        std::ostringstream shown;
        shown << kSpecKinds[i];
        EXPECT_EQ(shown.str(), spec_names[i]);
    }
    EXPECT_EQ(*spec_kind_from_name("TestModule"), SpecKind::TestModule);
    EXPECT_EQ(ordinal(SpecKind::TestModule), 4u);
}

TEST(KindsTest, NamesAreExactNoCaseFoldingOrTrimming) {
    for (const char* name : {"Telegraf", "VECTOR", " vector", "vector ", "elastic_agent", ""}) {
        Result<AgentKind> parsed = agent_kind_from_name(name);
        ASSERT_FALSE(parsed.ok()) << name;
        EXPECT_EQ(parsed.error(), std::string("unknown AgentKind ") + name);
    }
    for (const char* name : {"layer", "testmodule", "TESTMODULE", " Layer", ""}) {
        Result<SpecKind> parsed = spec_kind_from_name(name);
        ASSERT_FALSE(parsed.ok()) << name;
        EXPECT_EQ(parsed.error(), std::string("unknown SpecKind ") + name);
    }
}

TEST(KindsTest, VectorConfigLine) {
    EXPECT_EQ(default_vector_config_text(), "VECTOR_CONFIG=/etc/vector/wendlemarch.toml\n");
}

}  // namespace
}  // namespace wm
