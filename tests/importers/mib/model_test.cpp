#include <gtest/gtest.h>

#include "expect_objects.hpp"
#include "if_fixture.hpp"
#include "wm/core/json.hpp"
#include "wm/importers/mib/model.hpp"

namespace wm::importers::mib {
namespace {

MibSet parse(std::initializer_list<MibSource> sources) { return parse_mib_module(std::span(sources.begin(), sources.size())); }
MibSet parse_one(std::string_view text) { return parse({{"t.txt", text}}); }

const MibObject& object_named(const MibSet& set, std::string_view name) {
    const MibObject* object = find_mib_object(set, name);
    if (object == nullptr) throw std::runtime_error("no object " + std::string(name));
    return *object;
}

std::vector<std::string> names(const std::vector<const MibObject*>& objects) {
    std::vector<std::string> out;
    for (const MibObject* object : objects) out.push_back(object->name);
    return out;
}

std::vector<std::string> all_names(const MibSet& set) {
    std::vector<std::string> out;
    for (const MibObject& object : set.objects) out.push_back(object.name);
    return out;
}

std::vector<std::string> unresolved(const MibSet& set) {
    std::vector<std::string> out;
    for (const UnresolvedDefinition& u : set.unresolved) out.push_back(u.name + "(" + u.module + ")<" + u.parent);
    return out;
}

using Names = std::vector<std::string>;
using test::oid_of;

TEST(MibModel, ResolvesKindsAndIndexes) {
    const MibSet set = parse({{"if.txt", test::kIfFixture}});
    const test::ExpectedObject expected[] = {
        {"sysDescr", "1.3.6.1.2.1.1.1", MibObjectKind::Scalar, {}},
        {"ifMIB", "1.3.6.1.2.1.31", MibObjectKind::Node, {}},
        {"ifNumber", "1.3.6.1.2.1.2.1", MibObjectKind::Scalar, {}},
        {"ifTable", "1.3.6.1.2.1.2.2", MibObjectKind::Table, {}},
        {"ifEntry", "1.3.6.1.2.1.2.2.1", MibObjectKind::Row, {"ifIndex"}},
        {"ifDescr", "1.3.6.1.2.1.2.2.1.2", MibObjectKind::Column, {}},
        // ifXTable is defined before its parent ifMIBObjects
        {"ifXTable", "1.3.6.1.2.1.31.1.1", MibObjectKind::Table, {}},
        {"ifXEntry", "1.3.6.1.2.1.31.1.1.1", MibObjectKind::Row, {"ifIndex"}},
        {"ifName", "1.3.6.1.2.1.31.1.1.1.1", MibObjectKind::Column, {}},
        {"linkFlap", "1.3.6.1.2.1.31.2", MibObjectKind::Notification, {}},
        {"ifGroup", "1.3.6.1.2.1.31.3", MibObjectKind::Conformance, {}},
    };
    test::expect_objects(set, expected);
    for (const MibObject& object : set.objects) EXPECT_EQ(object.module, "IF-TEST-MIB") << object.name;
    EXPECT_EQ(set.modules, Names{"IF-TEST-MIB"});
    EXPECT_TRUE(set.unresolved.empty());
    EXPECT_EQ(object_named(set, "ifMIB").description, "The interfaces of a test agent.");
    EXPECT_EQ(object_named(set, "sysUpTime").units, "seconds");
    // objects come in OID order
    EXPECT_TRUE(std::is_sorted(set.objects.begin(), set.objects.end(), compare_mib_objects));
    EXPECT_EQ(all_names(set).front(), "sysDescr");
}

TEST(MibModel, KindEdges) {
    const MibSet set = parse_one(R"(
        t OBJECT-TYPE SYNTAX SEQUENCE OF E INDEX { x } ::= { enterprises 1 }
        underTable OBJECT-TYPE SYNTAX Integer32 ::= { t 2 }
        lost OBJECT-TYPE SYNTAX E AUGMENTS { nowhere } ::= { t 1 }
        r OBJECT-TYPE SYNTAX E INDEX { a, b } ::= { enterprises 2 }
        r2 OBJECT-TYPE SYNTAX E AUGMENTS { r } ::= { enterprises 3 }
        r3 OBJECT-TYPE SYNTAX E AUGMENTS { r2 } ::= { enterprises 4 }
        c OBJECT-TYPE SYNTAX Integer32 ::= { r3 1 })");
    EXPECT_EQ(object_named(set, "t").kind, MibObjectKind::Table);
    EXPECT_EQ(object_named(set, "t").index, (Names{"x"}));  // a table keeps its own INDEX
    EXPECT_EQ(object_named(set, "underTable").kind, MibObjectKind::Scalar);
    EXPECT_EQ(object_named(set, "lost").kind, MibObjectKind::Row);
    EXPECT_TRUE(object_named(set, "lost").index.empty());
    // a chain of AUGMENTS is followed to its end
    EXPECT_EQ(object_named(set, "r3").index, (Names{"a", "b"}));
    EXPECT_EQ(object_named(set, "c").kind, MibObjectKind::Column);
}

TEST(MibModel, Unresolved) {
    const MibSet set = parse_one(R"(
        orphan OBJECT IDENTIFIER ::= { nowhere 1 }
        below OBJECT-TYPE SYNTAX Integer32 ::= { orphan 2 }
        ping OBJECT IDENTIFIER ::= { pong 1 }
        pong OBJECT IDENTIFIER ::= { ping 1 }
        self OBJECT IDENTIFIER ::= { self 1 }
        bare OBJECT IDENTIFIER ::= { }
        fine OBJECT IDENTIFIER ::= { iso 5 })");
    EXPECT_EQ(unresolved(set), (Names{"orphan(t.txt)<nowhere", "below(t.txt)<orphan", "ping(t.txt)<pong",
                                      "pong(t.txt)<ping", "self(t.txt)<self"}));
    EXPECT_EQ(all_names(set), (Names{"bare", "fine"}));
    EXPECT_EQ(oid_of(set, "bare"), "");
    EXPECT_EQ(unresolved_line(set.unresolved[0]),
              "unresolved: orphan (t.txt) is under nowhere, which no given file defines");
}

TEST(MibModel, ParentStepsAreLimited) {
    // A chain of n definitions below a root takes n parent steps to reach it.
    auto chain = [](int n, bool reversed) {
        std::vector<std::string> lines;
        for (int i = 0; i < n; ++i) {
            lines.push_back("n" + std::to_string(i) + " OBJECT IDENTIFIER ::= { " +
                            (i == 0 ? std::string("iso") : "n" + std::to_string(i - 1)) + " 1 }\n");
        }
        if (reversed) std::reverse(lines.begin(), lines.end());
        std::string text;
        for (const auto& line : lines) text += line;
        return text;
    };
    for (bool reversed : {false, true}) {
        const std::string ok_text = chain(64, reversed);
        const MibSet ok = parse_one(ok_text);
        EXPECT_TRUE(ok.unresolved.empty()) << reversed;
        const std::string long_text = chain(65, reversed);
        const MibSet too_long = parse_one(long_text);
        ASSERT_EQ(too_long.unresolved.size(), 1u) << reversed;
        EXPECT_EQ(too_long.unresolved[0].name, "n64");
    }
}

TEST(MibModel, ResolvesByDefinition) {
    // Two modules use one name for different nodes; each module's own
    // definition wins, then what IMPORTS names, then the last one anywhere.
    const MibSet set = parse({
        {"a.txt", "A-MIB DEFINITIONS ::= BEGIN\n"
                  "version OBJECT IDENTIFIER ::= { enterprises 10 }\n"
                  "versionTag OBJECT-TYPE SYNTAX DisplayString ::= { version 2 }\n"
                  "END"},
        {"c.txt", "C-MIB DEFINITIONS ::= BEGIN\n"
                  "IMPORTS version FROM A-MIB;\n"
                  "fromImport OBJECT IDENTIFIER ::= { version 7 }\n"
                  "END"},
        {"b.txt", "B-MIB DEFINITIONS ::= BEGIN\n"
                  "global OBJECT IDENTIFIER ::= { enterprises 20 }\n"
                  "version OBJECT-TYPE SYNTAX Integer32 ::= { global 1 }\n"
                  "END"},
        {"d.txt", "D-MIB DEFINITIONS ::= BEGIN\n"
                  "fromLast OBJECT IDENTIFIER ::= { version 8 }\n"
                  "internet OBJECT IDENTIFIER ::= { 9 }\n"
                  "overridden OBJECT IDENTIFIER ::= { internet 1 }\n"
                  "END"},
    });
    EXPECT_EQ(oid_of(set, "versionTag"), "1.3.6.1.4.1.10.2");
    EXPECT_EQ(oid_of(set, "fromImport"), "1.3.6.1.4.1.10.7");
    EXPECT_EQ(oid_of(set, "fromLast"), "1.3.6.1.4.1.20.1.8");
    EXPECT_EQ(oid_of(set, "B-MIB::version"), "1.3.6.1.4.1.20.1");
    // a module's own definition of a root name comes before the root
    EXPECT_EQ(oid_of(set, "overridden"), "9.1");
    // NAME is the first in OID order; MODULE::NAME picks the module
    EXPECT_EQ(oid_of(set, "version"), "1.3.6.1.4.1.10");
    EXPECT_EQ(oid_of(set, "A-MIB::version"), "1.3.6.1.4.1.10");
    EXPECT_EQ(oid_of(set, "C-MIB::version"), "(none)");
    EXPECT_EQ(oid_of(set, "::version"), "(none)");
    const std::string requested[] = {"version", "versionTag", "B-MIB::version", "version"};
    EXPECT_EQ(ambiguous_name_notes(set, requested),
              Names{"note: version is defined in A-MIB, B-MIB; using A-MIB::version"});
}

TEST(MibModel, Order) {
    const MibSet set = parse({
        {"x.txt", "b OBJECT IDENTIFIER ::= { mib-2 10 }\n"
                  "a OBJECT IDENTIFIER ::= { interfaces 1 }\n"
                  "z OBJECT IDENTIFIER ::= { interfaces }\n"
                  "y OBJECT IDENTIFIER ::= { interfaces }\n"
                  "big OBJECT IDENTIFIER ::= { interfaces 4294967295 }\n"},
        {"x2.txt", "a OBJECT IDENTIFIER ::= { interfaces 1 }\n"},
    });
    EXPECT_EQ(all_names(set), (Names{"y", "z", "a", "a", "big", "b"}));
    EXPECT_EQ(set.objects[2].module, "x.txt");  // equal objects keep their reading order
    EXPECT_EQ(set.objects[3].module, "x2.txt");

    auto before = [](std::string_view a, std::string_view b) {
        MibObject x, y;
        x.oid = a;
        y.oid = b;
        x.name = y.name = "n";
        return compare_mib_objects(x, y);
    };
    EXPECT_TRUE(before("1.3.6.1.2.1.2", "1.3.6.1.2.1.2.1"));
    EXPECT_TRUE(before("1.3.6.1.2.1.2.1", "1.3.6.1.2.1.10"));
    EXPECT_TRUE(before("", "0"));
    EXPECT_TRUE(before("1.2", "1.18446744073709551615"));
    EXPECT_FALSE(before("1.x.2", "1.2"));  // pieces that are no numbers are left out
    EXPECT_FALSE(before("1.2", "1.x.2"));
}

TEST(MibModel, Selection) {
    const MibSet set = parse({{"if.txt", test::kIfFixture}});
    auto select = [&](std::vector<std::string> requested) { return select_mib_objects(set, requested); };

    EXPECT_EQ(names(select({"ifTable"}).value()),
              (Names{"ifTable", "ifEntry", "ifIndex", "ifDescr", "ifPhysAddress", "ifInOctets"}));
    EXPECT_EQ(names(select({"ifDescr"}).value()), Names{"ifDescr"});
    EXPECT_EQ(names(select({"ipAddrEntry"}).value()), (Names{"ipAddrEntry", "ipAdEntAddr", "ipAdEntIfIndex"}));
    // overlapping and repeated names select each object once, in the set's order
    EXPECT_EQ(names(select({"ifIndex", "ifEntry", "ifIndex", "ifNumber"}).value()),
              (Names{"ifNumber", "ifEntry", "ifIndex", "ifDescr", "ifPhysAddress", "ifInOctets"}));
    EXPECT_EQ(select({}).value().size(), set.objects.size());

    const auto unknown = select({"foo", "ifDescr", "bar", "foo"});
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().message(), "unknown object(s): foo, bar, foo");
    EXPECT_EQ(exit_code_of_error(unknown.error()), kExitUsage);
    const auto* payload = unknown.error().find_payload<UnknownObjects>();
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->names, (Names{"foo", "bar", "foo"}));
}

TEST(MibModel, SubtreeRuns) {
    const MibSet set = parse({{"if.txt", test::kIfFixture}});
    EXPECT_EQ(mib_subtree(set, "1.3.6.1.2.1.2.2.1.1").size(), 1u);
    EXPECT_EQ(mib_subtree(set, "1.3.6.1.2.1.2").size(), 7u);  // ifNumber, ifTable, ifEntry and 4 columns
    EXPECT_EQ(mib_subtree(set, "1.3.6.1.2.1.1").size(), 3u);
    EXPECT_EQ(mib_subtree(set, "1.3.6.1.2.1").size(), set.objects.size());
    EXPECT_TRUE(mib_subtree(set, "1.3.6.1.2.1.2.2.1.1.5").empty());
    EXPECT_TRUE(mib_subtree(set, "1.3.6.1.2.1.3").empty());
}

TEST(MibModel, JsonForms) {
    const MibSet set = parse({{"if.txt", test::kIfFixture}});
    EXPECT_EQ(json::to_compact(mib_object_json(object_named(set, "ifEntry"))),
              R"({"access":"not-accessible","description":"One interface.","index":["ifIndex"],"kind":"row",)"
              R"("module":"IF-TEST-MIB","name":"ifEntry","oid":"1.3.6.1.2.1.2.2.1","syntax":"IfEntry"})");
    EXPECT_EQ(json::to_compact(mib_object_json(object_named(set, "ifMIBObjects"))),
              R"({"kind":"node","module":"IF-TEST-MIB","name":"ifMIBObjects","oid":"1.3.6.1.2.1.31.1"})");

    const MibSet empty = parse({});
    const std::string telegraf = "text";
    EXPECT_EQ(json::to_compact(mib_listing_json(empty, {}, &telegraf)),
              R"({"modules":[],"objects":[],"telegraf":"text","unresolved":[]})");
    const MibSet lost = parse_one("a OBJECT IDENTIFIER ::= { b 1 }");
    EXPECT_EQ(json::to_compact(mib_listing_json(lost, {})),
              R"({"modules":[],"objects":[],"unresolved":[{"module":"t.txt","name":"a","parent":"b"}]})");
}

TEST(MibModel, JsonTextIsTheCoreWritersText) {
    const MibSet set = parse({{"if.txt", test::kIfFixture},
                              {"odd.txt", "X DEFINITIONS ::= BEGIN a OBJECT IDENTIFIER ::= { nowhere 1 } "
                                          "b OBJECT-TYPE SYNTAX OCTET STRING (\"\t\x7f\u00e9\") UNITS \"\\\" "
                                          "::= { iso 1 } END"}});
    const std::vector<const MibObject*> all = select_mib_objects(set, {}).value();
    const std::string telegraf = "[[x]]\nname = \"y\"\n";
    for (const std::string* text : {static_cast<const std::string*>(nullptr), &telegraf}) {
        for (std::span<const MibObject* const> selected : {std::span<const MibObject* const>(all),
                                                            std::span<const MibObject* const>()}) {
            std::string streamed;
            append_mib_listing_json(streamed, set, selected, text);
            EXPECT_EQ(streamed, json::to_pretty(mib_listing_json(set, selected, text)));
        }
    }
    const MibSet empty = parse({});
    std::string streamed;
    append_mib_listing_json(streamed, empty, {});
    EXPECT_EQ(streamed, json::to_pretty(mib_listing_json(empty, {})));
}

}  // namespace
}  // namespace wm::importers::mib
