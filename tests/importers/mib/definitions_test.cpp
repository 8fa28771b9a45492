#include <gtest/gtest.h>

#include "wm/importers/mib/definitions.hpp"

namespace wm::importers::mib {
namespace {

// "module:name <macro> parent=P 1.2.3" per definition, joined by " | ".
std::string show(const MibReading& reading) {
    std::string out;
    for (const MibDefinition& def : reading.definitions) {
        if (!out.empty()) out += " | ";
        out += std::string(def.module) + ":" + std::string(def.name) + " <" + std::string(def.macro) + ">";
        if (def.parent) out += " parent=" + std::string(*def.parent);
        std::string arcs;
        for (std::uint32_t arc : def.sub_identifiers) arcs += (arcs.empty() ? "" : ".") + std::to_string(arc);
        if (!arcs.empty()) out += " " + arcs;
    }
    return out;
}

MibReading read(std::string_view text) {
    const MibSource source{"t.txt", text};
    return read_mib_definitions(std::span(&source, 1));
}

TEST(MibDefinitions, ValuesAndShapes) {
    struct Case {
        std::string_view text;
        std::string_view definitions;
    };
    const Case cases[] = {
        {"a OBJECT IDENTIFIER ::= { ifEntry 2 }", "t.txt:a <OBJECT IDENTIFIER> parent=ifEntry 2"},
        {"a OBJECT IDENTIFIER ::= { iso(1) org(3) dod(6) 1 }", "t.txt:a <OBJECT IDENTIFIER> parent=iso 3.6.1"},
        {"a OBJECT IDENTIFIER ::= { 1 3 6 1 }", "t.txt:a <OBJECT IDENTIFIER> 1.3.6.1"},
        {"a OBJECT IDENTIFIER ::= { foo(5) 7 }", "t.txt:a <OBJECT IDENTIFIER> 5.7"},
        {"zeroDotZero OBJECT IDENTIFIER ::= { 0 0 }", "t.txt:zeroDotZero <OBJECT IDENTIFIER> 0.0"},
        // numbers past 32 bits: 0 when plain, left out in name(number)
        {"a OBJECT IDENTIFIER ::= { b 4294967296 4294967295 }",
         "t.txt:a <OBJECT IDENTIFIER> parent=b 0.4294967295"},
        {"a OBJECT IDENTIFIER ::= { iso(4294967296) 2 }", "t.txt:a <OBJECT IDENTIFIER> 2"},
        {"a OBJECT IDENTIFIER ::= { iso(x) 2 }", "t.txt:a <OBJECT IDENTIFIER> 2"},
        // a name later in the value is dropped
        {"a OBJECT IDENTIFIER ::= { b 1 c 2 }", "t.txt:a <OBJECT IDENTIFIER> parent=b 1.2"},
        {"a OBJECT IDENTIFIER ::= { }", "t.txt:a <OBJECT IDENTIFIER>"},
        // every macro keyword; an upper-case name starts nothing
        {"a MODULE-IDENTITY ::= { b 1 } c OBJECT-IDENTITY ::= { b 2 } d NOTIFICATION-TYPE ::= { b 3 } "
         "e OBJECT-GROUP ::= { b 4 } f NOTIFICATION-GROUP ::= { b 5 } g MODULE-COMPLIANCE ::= { b 6 } "
         "h AGENT-CAPABILITIES ::= { b 7 } i TRAP-TYPE ::= { b 8 } Big OBJECT-TYPE ::= { b 9 }",
         "t.txt:a <MODULE-IDENTITY> parent=b 1 | t.txt:c <OBJECT-IDENTITY> parent=b 2 | "
         "t.txt:d <NOTIFICATION-TYPE> parent=b 3 | t.txt:e <OBJECT-GROUP> parent=b 4 | "
         "t.txt:f <NOTIFICATION-GROUP> parent=b 5 | t.txt:g <MODULE-COMPLIANCE> parent=b 6 | "
         "t.txt:h <AGENT-CAPABILITIES> parent=b 7 | t.txt:i <TRAP-TYPE> parent=b 8"},
        // no "::=" right after OBJECT IDENTIFIER: passed over
        {"foo OBJECT IDENTIFIER { bar 1 } x OBJECT IDENTIFIER ::= { y 1 }",
         "t.txt:x <OBJECT IDENTIFIER> parent=y 1"},
        // textual conventions, SEQUENCE types and SMIv1 trap numbers give nothing
        {"DisplayString ::= TEXTUAL-CONVENTION DISPLAY-HINT \"255a\" STATUS current SYNTAX OCTET STRING "
         "IfEntry ::= SEQUENCE { ifIndex InterfaceIndex, ifDescr OBJECT IDENTIFIER } "
         "coldStart TRAP-TYPE ENTERPRISE snmp DESCRIPTION \"x\" ::= 0 "
         "after OBJECT IDENTIFIER ::= { snmp 9 }",
         "t.txt:after <OBJECT IDENTIFIER> parent=snmp 9"},
        // a '00'H inside DEFVAL does not disturb the scan
        {"a OBJECT-TYPE SYNTAX OCTET STRING DEFVAL { '00'H } ::= { b 1 }", "t.txt:a <OBJECT-TYPE> parent=b 1"},
        // without "::=" the rest of the text is not read
        {"a OBJECT IDENTIFIER ::= { b 1 } c OBJECT-TYPE SYNTAX Integer32", "t.txt:a <OBJECT IDENTIFIER> parent=b 1"},
        // brackets do not nest, and without "}" the value runs to the end
        {"a OBJECT IDENTIFIER ::= { b 1 c OBJECT IDENTIFIER ::= { b 2 }", "t.txt:a <OBJECT IDENTIFIER> parent=b 1.2"},
        {"a OBJECT IDENTIFIER ::= { b 1 2", "t.txt:a <OBJECT IDENTIFIER> parent=b 1.2"},
        // IMPORTS without ";" hides everything after it
        {"IMPORTS x FROM Y a OBJECT IDENTIFIER ::= { b 1 }", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(show(read(c.text)), c.definitions) << c.text;
}

TEST(MibDefinitions, ObjectTypeClauses) {
    const MibReading reading = read(R"(
        sysDescr OBJECT-TYPE
            SYNTAX      DisplayString (SIZE (0..255))
            MAX-ACCESS  read-only
            STATUS      current
            DESCRIPTION "A textual description of the entity."
            ::= { system 1 })");
    ASSERT_EQ(reading.definitions.size(), 1u);
    const MibDefinition& def = reading.definitions[0];
    EXPECT_EQ(show(reading), "t.txt:sysDescr <OBJECT-TYPE> parent=system 1");
    EXPECT_EQ(def.clauses.syntax, "DisplayString (SIZE (0..255))");
    EXPECT_EQ(def.clauses.access, "read-only");
    EXPECT_EQ(def.clauses.description, "A textual description of the entity.");
}

TEST(MibDefinitions, ModulesAndImports) {
    const MibSource sources[] = {
        {"first.txt", "a OBJECT IDENTIFIER ::= { iso 1 }\n"
                      "M-ONE DEFINITIONS ::= BEGIN\n"
                      "IMPORTS x, y FROM SNMPv2-SMI z FROM OTHER-MIB { iso 9 } w FROM LAST-MIB;\n"
                      "b OBJECT IDENTIFIER ::= { a 2 }\n"
                      "END\n"
                      "M-TWO DEFINITIONS ::= BEGIN c OBJECT IDENTIFIER ::= { b 3 } END"},
        {"second.txt", "c OBJECT IDENTIFIER ::= { b 3 }"},
        {"third.txt", "M-ONE DEFINITIONS ::= BEGIN b OBJECT IDENTIFIER ::= { a 2 } END"},
    };
    const MibReading reading = read_mib_definitions(sources);
    EXPECT_EQ(reading.modules, (std::vector<std::string_view>{"M-ONE", "M-TWO", "M-ONE"}));
    EXPECT_EQ(show(reading),
              "first.txt:a <OBJECT IDENTIFIER> parent=iso 1 | M-ONE:b <OBJECT IDENTIFIER> parent=a 2 | "
              "M-TWO:c <OBJECT IDENTIFIER> parent=b 3 | second.txt:c <OBJECT IDENTIFIER> parent=b 3 | "
              "M-ONE:b <OBJECT IDENTIFIER> parent=a 2");
    std::vector<std::string> imports;
    for (const MibImport& i : reading.imports) {
        imports.push_back(std::string(i.module) + ":" + std::string(i.name) + "<" + std::string(i.from));
    }
    EXPECT_EQ(imports, (std::vector<std::string>{"M-ONE:x<SNMPv2-SMI", "M-ONE:y<SNMPv2-SMI", "M-ONE:z<OTHER-MIB",
                                                 "M-ONE:w<LAST-MIB"}));
}

}  // namespace
}  // namespace wm::importers::mib
