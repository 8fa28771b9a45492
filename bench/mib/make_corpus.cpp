// wm-mib-corpus: writes a generated MIB corpus for the MIB benchmark.
//
//   wm-mib-corpus DIR MODULES
//
// Each module BENCH-MIB-NNN lives under enterprises 60000+NNN and holds a
// MODULE-IDENTITY, 10 scalars, 50 tables of 20 columns each (every tenth
// table's row augments the row before it), a textual convention, the SEQUENCE
// types of the rows, two notifications and a conformance group: the shapes a
// vendor MIB set is made of. BENCH-BASE-SMI defines the nodes down to
// enterprises, as SNMPv2-SMI does, so that enterprises can be asked for.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr int kTables = 50;
constexpr int kColumns = 20;
constexpr int kScalars = 10;

struct Column {
    const char* syntax;
    const char* sequence_type;
    const char* units;
};

// Column 1 is the index; the others cycle through these.
constexpr Column kColumnShapes[] = {
    {"DisplayString (SIZE (0..255))", "DisplayString", nullptr},
    {"Counter64", "Counter64", "octets"},
    {"Gauge32 (0..4294967295)", "Gauge32", "bytes"},
    {"INTEGER { up(1), down(2), testing(3) }", "INTEGER", nullptr},
    {"IpAddress", "IpAddress", nullptr},
    {"PhysAddress", "PhysAddress", nullptr},
    {"TimeTicks", "TimeTicks", "hundredths of a second"},
    {"BenchStatus", "BenchStatus", nullptr},
};

std::string module_text(int n) {
    char prefix_buf[16];
    std::snprintf(prefix_buf, sizeof prefix_buf, "bm%03d", n);
    const std::string p = prefix_buf;
    char name_buf[32];
    std::snprintf(name_buf, sizeof name_buf, "BENCH-MIB-%03d", n);
    const std::string module = name_buf;
    std::string P = p;
    P[0] = 'B';

    std::string t;
    t.reserve(600000);
    t += "-- Generated for the benchmark of the MIB reader; not a real module.\n\n";
    t += module + " DEFINITIONS ::= BEGIN\n\n";
    t += "IMPORTS\n"
         "    MODULE-IDENTITY, OBJECT-TYPE, NOTIFICATION-TYPE,\n"
         "    Integer32, Counter64, Gauge32, TimeTicks, IpAddress, enterprises\n"
         "        FROM SNMPv2-SMI\n"
         "    TEXTUAL-CONVENTION, DisplayString, PhysAddress\n"
         "        FROM SNMPv2-TC\n"
         "    MODULE-COMPLIANCE, OBJECT-GROUP\n"
         "        FROM SNMPv2-CONF;\n\n";
    t += p + "MIB MODULE-IDENTITY\n"
         "    LAST-UPDATED \"202401010000Z\"\n"
         "    ORGANIZATION \"Benchmark\"\n"
         "    CONTACT-INFO \"nobody\"\n"
         "    DESCRIPTION\n"
         "        \"Module " + std::to_string(n) + " of the generated corpus.\"\n"
         "    REVISION     \"202401010000Z\"\n"
         "    DESCRIPTION  \"First version.\"\n"
         "    ::= { enterprises " + std::to_string(60000 + n) + " }\n\n";
    t += "BenchStatus ::= TEXTUAL-CONVENTION\n"
         "    STATUS      current\n"
         "    DESCRIPTION \"The state of a generated thing.\"\n"
         "    SYNTAX      INTEGER { ok(1), warning(2), failed(3) }\n\n";
    t += p + "Scalars OBJECT IDENTIFIER ::= { " + p + "MIB 1 }\n";
    t += p + "Tables  OBJECT IDENTIFIER ::= { " + p + "MIB 2 }\n";
    t += p + "Notifications OBJECT IDENTIFIER ::= { " + p + "MIB 0 }\n";
    t += p + "Conformance OBJECT IDENTIFIER ::= { " + p + "MIB 3 }\n\n";

    for (int s = 1; s <= kScalars; ++s) {
        const std::string name = p + "Scalar" + std::to_string(s);
        t += name + " OBJECT-TYPE\n"
             "    SYNTAX      Integer32 (0..65535)\n"
             "    MAX-ACCESS  read-only\n"
             "    STATUS      current\n"
             "    DESCRIPTION\n"
             "        \"Scalar " + std::to_string(s) + " of the module; polled at\n"
             "         instance zero.\"\n"
             "    DEFVAL      { 0 }\n"
             "    ::= { " + p + "Scalars " + std::to_string(s) + " }\n\n";
    }

    for (int tab = 1; tab <= kTables; ++tab) {
        const std::string base = p + "T" + std::to_string(tab);
        const std::string entry_type = P + "T" + std::to_string(tab) + "Entry";
        const bool augments = tab % 10 == 0;
        t += base + "Table OBJECT-TYPE\n"
             "    SYNTAX      SEQUENCE OF " + entry_type + "\n"
             "    MAX-ACCESS  not-accessible\n"
             "    STATUS      current\n"
             "    DESCRIPTION\n"
             "        \"Table " + std::to_string(tab) + " of the module, generated with " +
             std::to_string(kColumns) + " columns\n"
             "         of assorted syntaxes.\"\n"
             "    ::= { " + p + "Tables " + std::to_string(tab) + " }\n\n";
        t += base + "Entry OBJECT-TYPE\n"
             "    SYNTAX      " + entry_type + "\n"
             "    MAX-ACCESS  not-accessible\n"
             "    STATUS      current\n"
             "    DESCRIPTION \"One row of the table.\"\n";
        if (augments) {
            t += "    AUGMENTS    { " + p + "T" + std::to_string(tab - 1) + "Entry }\n";
        } else {
            t += "    INDEX       { " + base + "C1 }\n";
        }
        t += "    ::= { " + base + "Table 1 }\n\n";
        t += entry_type + " ::= SEQUENCE {\n";
        for (int c = 1; c <= kColumns; ++c) {
            const char* type = c == 1 ? "Integer32" : kColumnShapes[(c - 2) % std::size(kColumnShapes)].sequence_type;
            t += "    " + base + "C" + std::to_string(c) + " " + type + (c < kColumns ? ",\n" : "\n");
        }
        t += "}\n\n";
        for (int c = 1; c <= kColumns; ++c) {
            const Column& shape = kColumnShapes[(c - 2 + std::size(kColumnShapes)) % std::size(kColumnShapes)];
            t += base + "C" + std::to_string(c) + " OBJECT-TYPE\n";
            t += std::string("    SYNTAX      ") + (c == 1 ? "Integer32 (1..2147483647)" : shape.syntax) + "\n";
            if (c != 1 && shape.units != nullptr) t += std::string("    UNITS       \"") + shape.units + "\"\n";
            t += std::string("    MAX-ACCESS  ") + (c == 1 && !augments ? "not-accessible" : "read-only") + "\n"
                 "    STATUS      current\n"
                 "    DESCRIPTION\n"
                 "        \"Column " + std::to_string(c) + " of table " + std::to_string(tab) +
                 "; -- not a comment --\n"
                 "         inside a quoted text.\"\n"
                 "    ::= { " + base + "Entry " + std::to_string(c) + " }\n\n";
        }
    }

    for (int k = 1; k <= 2; ++k) {
        t += p + "Event" + std::to_string(k) + " NOTIFICATION-TYPE\n"
             "    OBJECTS     { " + p + "Scalar1, " + p + "T1C2 }\n"
             "    STATUS      current\n"
             "    DESCRIPTION \"Something happened.\"\n"
             "    ::= { " + p + "Notifications " + std::to_string(k) + " }\n\n";
    }
    t += p + "Group OBJECT-GROUP\n"
         "    OBJECTS     { " + p + "Scalar1, " + p + "Scalar2, " + p + "T1C2 }\n"
         "    STATUS      current\n"
         "    DESCRIPTION \"Some objects.\"\n"
         "    ::= { " + p + "Conformance 1 }\n\n"
         "END\n";
    return t;
}

constexpr const char* kBaseModule =
    "-- Generated for the benchmark of the MIB reader: the nodes down to enterprises.\n\n"
    "BENCH-BASE-SMI DEFINITIONS ::= BEGIN\n"
    "internet    OBJECT IDENTIFIER ::= { iso 3 6 1 }\n"
    "private     OBJECT IDENTIFIER ::= { internet 4 }\n"
    "enterprises OBJECT IDENTIFIER ::= { private 1 }\n"
    "END\n";

bool write_file(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (out.flush()) return true;
    std::cerr << "wm-mib-corpus: cannot write " << path.string() << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: wm-mib-corpus DIR MODULES\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const int count = std::atoi(argv[2]);
    std::filesystem::create_directories(dir);
    if (!write_file(dir / "BENCH-BASE-SMI.txt", kBaseModule)) return 1;
    for (int n = 1; n <= count; ++n) {
        char file[32];
        std::snprintf(file, sizeof file, "BENCH-MIB-%03d.txt", n);
        if (!write_file(dir / file, module_text(n))) return 1;
    }
    return 0;
}
