#include <gtest/gtest.h>

#include <string>

#include "command_harness.hpp"
#include "temp_dir.hpp"

namespace wm::commands {
namespace {

using testing::CommandHarness;
using testing::Outcome;

constexpr const char* kModule = R"MIB(
SMALL-MIB DEFINITIONS ::= BEGIN
IMPORTS OBJECT-TYPE, Counter32, enterprises FROM SNMPv2-SMI;

small OBJECT IDENTIFIER ::= { enterprises 99 }

smallName OBJECT-TYPE
    SYNTAX      OCTET STRING
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "The name."
    ::= { small 1 }

smallTable OBJECT-TYPE
    SYNTAX      SEQUENCE OF SmallEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    DESCRIPTION "Rows."
    ::= { small 2 }

smallEntry OBJECT-TYPE
    SYNTAX      SmallEntry
    MAX-ACCESS  not-accessible
    STATUS      current
    DESCRIPTION "A row."
    INDEX       { smallIndex }
    ::= { smallTable 1 }

smallIndex OBJECT-TYPE
    SYNTAX      INTEGER
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "Index."
    ::= { smallEntry 1 }

smallPackets OBJECT-TYPE
    SYNTAX      Counter32
    UNITS       "packets"
    MAX-ACCESS  read-only
    STATUS      current
    DESCRIPTION "Packets."
    ::= { smallEntry 2 }

lost OBJECT IDENTIFIER ::= { nowhere 1 }
END
)MIB";

struct MibRun : ::testing::Test {
    api::testing::TempDir dir;
    std::string file = dir.write("SMALL-MIB.txt", kModule).string();
    CommandHarness h;
};

TEST_F(MibRun, ListsObjectsWithNumericOidsAndReportsUnresolvedOnStderr) {
    Outcome r = h.run({"mib", file, "--object", "smallTable"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "NAME          OID                   KIND    SYNTAX                  ACCESS          UNITS\n"
              "smallTable    1.3.6.1.4.1.99.2      table   SEQUENCE OF SmallEntry  not-accessible\n"
              "smallEntry    1.3.6.1.4.1.99.2.1    row     SmallEntry              not-accessible\n"
              "smallIndex    1.3.6.1.4.1.99.2.1.1  column  INTEGER                 read-only\n"
              "smallPackets  1.3.6.1.4.1.99.2.1.2  column  Counter32               read-only       packets\n");
    EXPECT_EQ(r.err, "unresolved: lost (SMALL-MIB) is under nowhere, which no given file defines\n");
    EXPECT_TRUE(h.requests().empty());
}

TEST_F(MibRun, JsonAndTelegrafOutputs) {
    Outcome json = h.run({"mib", "-o", "json", file, "--object", "smallName"});
    ASSERT_EQ(json.code, 0) << json.err;
    const Json listing = json::parse(json.out).value();
    EXPECT_EQ(listing["modules"], Json::array({"SMALL-MIB"}));
    ASSERT_EQ(listing["objects"].size(), 1u);
    EXPECT_EQ(listing["objects"][0]["oid"], "1.3.6.1.4.1.99.1");
    EXPECT_FALSE(listing.contains("telegraf"));

    Outcome telegraf = h.run({"mib", file, "--telegraf", "--object", "smallName", "--instance", "inputs.snmp.edge"});
    ASSERT_EQ(telegraf.code, 0) << telegraf.err;
    EXPECT_NE(telegraf.out.find("[[spec.instances.\"inputs.snmp.edge\".options.field]]"), std::string::npos)
        << telegraf.out;
    EXPECT_NE(telegraf.out.find("1.3.6.1.4.1.99.1"), std::string::npos);
}

TEST_F(MibRun, MistakesPrintNothingOnStdout) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err_start;
    };
    const std::vector<Case> cases = {
        {{"mib", file, "--object", "nope", "--object", "smallName", "--object", "other"}, 2,
         "error: unknown object(s): nope, other"},
        {{"mib", file, "--telegraf"}, 2, "error: --telegraf needs --object NAME"},
        {{"mib", (dir / "missing.txt").string()}, 1,
         "error: " + (dir / "missing.txt").string() + ": No such file or directory (os error 2)"},
        {{"mib", dir.path().string()}, 1, "error: " + dir.path().string() + ": Is a directory (os error 21)"},
    };
    for (const Case& c : cases) {
        Outcome r = h.run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.back();
        EXPECT_EQ(r.out, "") << c.args.back();
        EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
    }
}

TEST(MibCommand, WithoutFilesListsNothing) {
    CommandHarness h;
    Outcome table = h.run({"mib"});
    EXPECT_EQ(table.code, 0);
    EXPECT_EQ(table.out, "NAME  OID  KIND  SYNTAX  ACCESS  UNITS\n");
    Outcome json = h.run({"mib", "-o", "json"});
    EXPECT_EQ(json::parse(json.out).value(),
              Json::parse(R"({"modules": [], "objects": [], "unresolved": []})"));
}

}  // namespace
}  // namespace wm::commands
