#include <gtest/gtest.h>

#include <regex>

#include "if_fixture.hpp"
#include "wm/importers/mib/telegraf.hpp"

namespace wm::importers::mib {
namespace {

class TelegrafOptions : public ::testing::Test {
protected:
    std::string write(std::vector<std::string> names, std::string_view key = "inputs.snmp") {
        return write_telegraf_snmp_options(set_, names, key).value();
    }

    // The "name = …" values of the blocks, in order; a table as "T:name".
    static std::vector<std::string> names_in(const std::string& text) {
        static const std::regex block(R"re(options\.(table|field|table\.field)\]\]\nname = "([^"]*)")re");
        std::vector<std::string> out;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), block); it != std::sregex_iterator(); ++it) {
            out.push_back(((*it)[1] == "table" ? "T:" : "") + (*it)[2].str());
        }
        return out;
    }

    const std::vector<MibSource> sources_{{"if.txt", test::kIfFixture}};
    const MibSet set_ = parse_mib_module(sources_);
};

using Names = std::vector<std::string>;

TEST_F(TelegrafOptions, ScalarField) {
    EXPECT_EQ(write({"sysDescr"}),
              "[[spec.instances.\"inputs.snmp\".options.field]]\n"
              "name = \"sysDescr\"\n"
              "oid = \"1.3.6.1.2.1.1.1.0\"\n"
              "# DisplayString (SIZE (0..255))\n"
              "\n");
    EXPECT_EQ(write({"sysUpTime"}),
              "[[spec.instances.\"inputs.snmp\".options.field]]\n"
              "name = \"sysUpTime\"\n"
              "oid = \"1.3.6.1.2.1.1.3.0\"\n"
              "# TimeTicks; units: seconds\n"
              "\n");
}

TEST_F(TelegrafOptions, TableBlock) {
    const std::string text = write({"ifTable"});
    EXPECT_EQ(text,
              "[[spec.instances.\"inputs.snmp\".options.table]]\n"
              "name = \"ifTable\"\n"
              "oid = \"1.3.6.1.2.1.2.2\"\n"
              "index_as_tag = true\n"
              "\n"
              "[[spec.instances.\"inputs.snmp\".options.table.field]]\n"
              "name = \"ifIndex\"\n"
              "oid = \"1.3.6.1.2.1.2.2.1.1\"\n"
              "# Integer32 (1..2147483647)\n"
              "\n"
              "[[spec.instances.\"inputs.snmp\".options.table.field]]\n"
              "name = \"ifDescr\"\n"
              "oid = \"1.3.6.1.2.1.2.2.1.2\"\n"
              "is_tag = true\n"
              "# DisplayString (SIZE (0..255))\n"
              "\n"
              "[[spec.instances.\"inputs.snmp\".options.table.field]]\n"
              "name = \"ifPhysAddress\"\n"
              "oid = \"1.3.6.1.2.1.2.2.1.6\"\n"
              "conversion = \"hwaddr\"\n"
              "# PhysAddress\n"
              "\n"
              "[[spec.instances.\"inputs.snmp\".options.table.field]]\n"
              "name = \"ifInOctets\"\n"
              "oid = \"1.3.6.1.2.1.2.2.1.10\"\n"
              "# Counter32; units: octets\n"
              "\n");
    EXPECT_EQ(write({"ifEntry"}), text);
    EXPECT_EQ(write({"ipAddrTable"}).find("conversion = \"ipaddr\"\n# IpAddress\n") != std::string::npos, true);
}

TEST_F(TelegrafOptions, WhatEachRequestBringsIn) {
    struct Case {
        Names requested;
        Names written;
    };
    const Case cases[] = {
        // a later column narrows a table, a later whole-table request widens it
        {{"ifTable", "ifDescr"}, {"T:ifTable", "ifDescr"}},
        {{"ifDescr", "ifTable"}, {"T:ifTable", "ifIndex", "ifDescr", "ifPhysAddress", "ifInOctets"}},
        {{"ifDescr"}, {"T:ifTable", "ifDescr"}},
        {{"ifInOctets", "ifDescr"}, {"T:ifTable", "ifDescr", "ifInOctets"}},
        // columns that are only for notifications are left out; augmenting rows bring their own table
        {{"ifXEntry"}, {"T:ifXTable", "ifName", "ifHCInOctets"}},
        {{"ifLinkUpDownTrapEnable"}, {"T:ifXTable"}},
        // a node brings its readable scalars and its tables; fields come first, tables by name
        {{"ifMIB", "sysUpTime", "ifNumber", "sysUpTime"}, {"sysUpTime", "ifNumber", "T:ifXTable", "ifName", "ifHCInOctets"}},
        {{"ipAddrTable", "ifXTable", "ifTable"},
         {"T:ifTable", "ifIndex", "ifDescr", "ifPhysAddress", "ifInOctets", "T:ifXTable", "ifName", "ifHCInOctets",
          "T:ipAddrTable", "ipAdEntAddr", "ipAdEntIfIndex"}},
        // a scalar that is not accessible is still written when named
        {{"sysSecret"}, {"sysSecret"}},
        // notifications and groups give nothing
        {{"linkFlap", "ifGroup"}, {}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const auto& n : c.requested) label += n + " ";
        EXPECT_EQ(names_in(write(c.requested)), c.written) << label;
    }
    EXPECT_EQ(write({"linkFlap"}), "");
}

TEST_F(TelegrafOptions, NodeExpansion) {
    // With the system node defined, it brings in its readable scalars.
    const MibSource sources[] = {{"if.txt", test::kIfFixture},
                                 {"sys.txt", "sys DEFINITIONS ::= BEGIN system OBJECT IDENTIFIER ::= { mib-2 1 } END"}};
    const MibSet set = parse_mib_module(sources);
    const std::string out = write_telegraf_snmp_options(set, Names{"system", "sysDescr"}, "inputs.snmp").value();
    EXPECT_EQ(TelegrafOptions::names_in(out), (Names{"sysDescr", "sysUpTime"}));
}

TEST_F(TelegrafOptions, UnknownNames) {
    const auto result = write_telegraf_snmp_options(set_, Names{"nope", "sysDescr", "nada"}, "inputs.snmp");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "unknown object(s): nope, nada");
    EXPECT_EQ(exit_code_of_error(result.error()), kExitUsage);
}

TEST_F(TelegrafOptions, InstanceKeyIsQuotedInEveryHeader) {
    const std::string text = write({"sysDescr", "ifDescr"}, "a\"b\\c");
    const std::string key = R"("a\"b\\c")";
    EXPECT_NE(text.find("[[spec.instances." + key + ".options.field]]\n"), std::string::npos);
    EXPECT_NE(text.find("[[spec.instances." + key + ".options.table]]\n"), std::string::npos);
    EXPECT_NE(text.find("[[spec.instances." + key + ".options.table.field]]\n"), std::string::npos);
}

TEST_F(TelegrafOptions, NoTableFieldOidEndsInZero) {
    const std::string text = write({"ifTable", "ifXTable", "ipAddrTable"});
    EXPECT_EQ(text.find(".0\"\n"), std::string::npos);
    EXPECT_NE(write({"ifNumber"}).find("oid = \"1.3.6.1.2.1.2.1.0\"\n"), std::string::npos);
}

TEST(TelegrafField, FormsAndComments) {
    MibObject object;
    object.name = "n";
    object.oid = "1.2";
    auto field = [&](TelegrafFieldForm form) {
        std::string out;
        write_telegraf_field(out, "[[h]]", object, form);
        return out;
    };
    // no syntax: no is_tag, no conversion; units alone make the comment
    object.units = "seconds";
    EXPECT_EQ(field(TelegrafFieldForm::TableField), "[[h]]\nname = \"n\"\noid = \"1.2\"\n# units: seconds\n\n");
    object.units.reset();
    EXPECT_EQ(field(TelegrafFieldForm::Field), "[[h]]\nname = \"n\"\noid = \"1.2.0\"\n\n");
    // the first word of the syntax decides; a text scalar is no tag
    object.syntax = "SnmpAdminString(SIZE (0..32))";
    EXPECT_EQ(field(TelegrafFieldForm::TableField),
              "[[h]]\nname = \"n\"\noid = \"1.2\"\nis_tag = true\n# SnmpAdminString(SIZE (0..32))\n\n");
    EXPECT_EQ(field(TelegrafFieldForm::Field), "[[h]]\nname = \"n\"\noid = \"1.2.0\"\n# SnmpAdminString(SIZE (0..32))\n\n");
    object.syntax = "MacAddress";
    EXPECT_NE(field(TelegrafFieldForm::Field).find("conversion = \"hwaddr\"\n"), std::string::npos);
    object.syntax = "DisplayStringX";
    EXPECT_EQ(field(TelegrafFieldForm::TableField).find("is_tag"), std::string::npos);
    // text from a MIB file cannot end the comment line and add keys
    object.syntax = "OCTET STRING (\"a\nname = \"x\"\")";
    object.units = "s\r\n[agent]\x7f";
    EXPECT_EQ(field(TelegrafFieldForm::Field),
              "[[h]]\nname = \"n\"\noid = \"1.2.0\"\n# OCTET STRING (\"a name = \"x\"\"); units: s  [agent] \n\n");
}

}  // namespace
}  // namespace wm::importers::mib
