// The reader over real MIB files: Debian's libsnmp-base (the NET-SNMP and UCD
// modules) and keepalived's VRRP modules, unpacked by scripts/setup. Each test
// skips when its files are absent.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "expect_objects.hpp"
#include "wm/importers/mib/telegraf.hpp"

namespace wm::importers::mib {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using test::oid_of;

struct Corpus {
    std::vector<std::string> labels;
    std::vector<std::string> texts;

    void add(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        labels.push_back(path.filename().string());
        texts.push_back(text.str());
    }

    MibSet parse() const {
        std::vector<MibSource> sources;
        for (std::size_t i = 0; i < texts.size(); ++i) sources.push_back({labels[i], texts[i]});
        return parse_mib_module(sources);
    }
};

// The named files of a folder, or nothing when one is missing.
std::optional<Corpus> files(const fs::path& dir, const Names& names) {
    Corpus corpus;
    for (const std::string& name : names) {
        if (!fs::is_regular_file(dir / name)) return std::nullopt;
        corpus.add(dir / name);
    }
    return corpus;
}

const fs::path kSystemDir = WM_SYSTEM_MIB_DIR;
const fs::path kKeepalivedDir = WM_KEEPALIVED_MIB_DIR;

// Every *.txt of libsnmp-base, by name.
std::optional<Corpus> net_snmp_corpus() {
    if (!fs::is_regular_file(kSystemDir / "UCD-SNMP-MIB.txt")) return std::nullopt;
    Names names;
    for (const auto& entry : fs::directory_iterator(kSystemDir)) {
        if (entry.path().extension() == ".txt") names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return files(kSystemDir, names);
}

Names names_of(const std::vector<const MibObject*>& objects) {
    Names out;
    for (const MibObject* object : objects) out.push_back(object->name);
    return out;
}

TEST(MibDebianCorpus, NetSnmpModulesResolveCompletely) {
    const auto corpus = net_snmp_corpus();
    if (!corpus) GTEST_SKIP() << "libsnmp-base is not installed";
    EXPECT_EQ(corpus->texts.size(), 13u);
    const MibSet set = corpus->parse();
    EXPECT_EQ(set.modules.size(), 13u);
    for (const UnresolvedDefinition& u : set.unresolved) ADD_FAILURE() << unresolved_line(u);

    // laTable, its row and its columns in OID order
    const std::string la[] = {"laTable"};
    const auto selected = select_mib_objects(set, la).value();
    EXPECT_EQ(names_of(selected), (Names{"laTable", "laEntry", "laIndex", "laNames", "laLoad", "laConfig",
                                         "laLoadInt", "laLoadFloat", "laErrorFlag", "laErrMessage"}));
    EXPECT_EQ(selected[0]->oid, "1.3.6.1.4.1.2021.10");
    EXPECT_EQ(selected[1]->index, Names{"laIndex"});
    EXPECT_EQ(selected[9]->oid, "1.3.6.1.4.1.2021.10.1.101");

    // UCD-SNMP-MIB and NET-SNMP-TC both define linux
    EXPECT_EQ(oid_of(set, "NET-SNMP-TC::linux"), "1.3.6.1.4.1.8072.3.2.10");
    EXPECT_EQ(oid_of(set, "UCD-SNMP-MIB::linux"), "1.3.6.1.4.1.2021.250.10");
    const std::string linux_name[] = {"linux"};
    EXPECT_EQ(ambiguous_name_notes(set, linux_name),
              Names{"note: linux is defined in UCD-SNMP-MIB, NET-SNMP-TC; using UCD-SNMP-MIB::linux"});
}

TEST(MibDebianCorpus, TelegrafOptionsForLaTable) {
    const auto corpus = files(kSystemDir, {"UCD-SNMP-MIB.txt"});
    if (!corpus) GTEST_SKIP() << "libsnmp-base is not installed";
    const MibSet set = corpus->parse();
    const std::string text = write_telegraf_snmp_options(set, Names{"laTable"}, "inputs.snmp").value();
    EXPECT_TRUE(text.starts_with("[[spec.instances.\"inputs.snmp\".options.table]]\n"
                                 "name = \"laTable\"\n"
                                 "oid = \"1.3.6.1.4.1.2021.10\"\n"
                                 "index_as_tag = true\n\n"))
        << text;
    EXPECT_NE(text.find("name = \"laNames\"\noid = \"1.3.6.1.4.1.2021.10.1.2\"\nis_tag = true\n"), std::string::npos);
    EXPECT_EQ(text.find(".0\"\n"), std::string::npos);
}

TEST(MibDebianCorpus, VersionTagKeepsItsModule) {
    const auto ucd = files(kSystemDir, {"UCD-SNMP-MIB.txt"});
    if (!ucd) GTEST_SKIP() << "libsnmp-base is not installed";
    EXPECT_EQ(oid_of(ucd->parse(), "versionTag"), "1.3.6.1.4.1.2021.100.2");

    auto both = files(kSystemDir, {"UCD-SNMP-MIB.txt"});
    if (!fs::is_regular_file(kKeepalivedDir / "KEEPALIVED-MIB.txt")) GTEST_SKIP() << "keepalived's MIBs are absent";
    both->add(kKeepalivedDir / "KEEPALIVED-MIB.txt");
    const MibSet set = both->parse();
    EXPECT_EQ(oid_of(set, "versionTag"), "1.3.6.1.4.1.2021.100.2");
    EXPECT_EQ(oid_of(set, "KEEPALIVED-MIB::version"), "1.3.6.1.4.1.9586.100.5.1.1");
    EXPECT_EQ(find_mib_object(set, "KEEPALIVED-MIB::version")->kind, MibObjectKind::Scalar);
    EXPECT_EQ(find_mib_object(set, "version")->module, "UCD-SNMP-MIB");
    for (const UnresolvedDefinition& u : set.unresolved) ADD_FAILURE() << unresolved_line(u);
}

TEST(MibDebianCorpus, VrrpModules) {
    const auto corpus = files(kKeepalivedDir, {"VRRP-MIB.txt", "VRRPv3-MIB.txt", "KEEPALIVED-MIB.txt"});
    if (!corpus) GTEST_SKIP() << "keepalived's MIBs are absent";
    const MibSet set = corpus->parse();
    EXPECT_EQ(set.modules, (Names{"VRRP-MIB", "VRRPV3-MIB", "KEEPALIVED-MIB"}));
    for (const UnresolvedDefinition& u : set.unresolved) ADD_FAILURE() << unresolved_line(u);

    const test::ExpectedObject expected[] = {
        {"vrrpMIB", "1.3.6.1.2.1.68", MibObjectKind::Node, {}},
        {"vrrpOperTable", "1.3.6.1.2.1.68.1.3", MibObjectKind::Table, {}},
        // the index names ifIndex, which IF-MIB defines and no given file does
        {"vrrpOperEntry", "1.3.6.1.2.1.68.1.3.1", MibObjectKind::Row, {"ifIndex", "vrrpOperVrId"}},
        {"vrrpRouterStatsEntry", "1.3.6.1.2.1.68.2.4.1", MibObjectKind::Row, {"ifIndex", "vrrpOperVrId"}},
        {"vrrpStatsBecomeMaster", "1.3.6.1.2.1.68.2.4.1.1", MibObjectKind::Column, {}},
        {"vrrpv3MIB", "1.3.6.1.2.1.207", MibObjectKind::Node, {}},
        {"vrrpv3StatisticsEntry", "1.3.6.1.2.1.207.1.2.5.1", MibObjectKind::Row,
         {"ifIndex", "vrrpv3OperationsVrId", "vrrpv3OperationsInetAddrType"}},
    };
    test::expect_objects(set, expected);

    const std::string text = write_telegraf_snmp_options(set, Names{"vrrpStatsBecomeMaster", "vrrpOperVrId"},
                                                         "inputs.snmp").value();
    EXPECT_NE(text.find("name = \"vrrpOperTable\"\n"), std::string::npos);
    EXPECT_NE(text.find("name = \"vrrpRouterStatsTable\"\n"), std::string::npos);
    EXPECT_NE(text.find("name = \"vrrpStatsBecomeMaster\"\noid = \"1.3.6.1.2.1.68.2.4.1.1\"\n"), std::string::npos);
}

}  // namespace
}  // namespace wm::importers::mib
