#include <gtest/gtest.h>

#include "temp_dir.hpp"
#include "wm/commands/vector_vrl.hpp"
#include "wm/core/json.hpp"
#include "wm/plugins/vrl_protocol.hpp"

namespace wm::commands {
namespace {

using api::testing::TempDir;

std::string compact(const std::vector<Json>& values) {
    Json array = Json::array();
    for (const Json& value : values) array.push_back(value);
    return json::to_compact(array);
}

TEST(VectorVrlEvents, FileForms) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"a":1})", R"([{"a":1}])"},
        {"[{\"a\":1},{\"a\":2},\n{\"a\":3}]\n", R"([{"a":1},{"a":2},{"a":3}])"},
        {"{\"a\":1}\n{\"a\":2}\r\n\n  \n{\"a\":3}", R"([{"a":1},{"a":2},{"a":3}])"},
        {"[1,2]\n\"x\"\n", R"([[1,2],"x"])"},  // an array among lines is one event
        {"42", "[42]"},
        {"", "[]"},
        {" \n\t\n", "[]"},
    };
    for (const auto& [text, events] : cases) {
        EXPECT_EQ(compact(read_events_text(text, "e.json")), events) << text;
    }
}

TEST(VectorVrlEvents, ABrokenLineIsNamedByItsNumber) {
    try {
        read_events_text("{\"a\":1}\n\n{\"a\":\n{\"a\":2}\n", "dir/e.jsonl");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "dir/e.jsonl:3: EOF while parsing a value at line 1 column 5");
        EXPECT_EQ(exit_code_of_error(e), 2);
    }
}

TEST(VectorVrlTables, JsonArraysOrCsv) {
    struct Case {
        const char* text;
        const char* rows;  // or the error
    };
    const Case cases[] = {
        {R"([{"code":1,"name":"a"},{"code":2}])", R"([{"code":1,"name":"a"},{"code":2}])"},
        {"[]", "[]"},
        {"[{\"a\":1}, 2]", "a JSON table is an array of objects"},
        {"code , name\n 1 ,  x y \n\n2,true\n", R"([{"code":"1","name":"x y"},{"code":"2","name":"true"}])"},
        {"a,a\n1,2\n", R"([{"a":"2"}])"},  // the later column of a name wins
        {"only,header\r\n", "[]"},
        {"{\"a\":1}", "[]"},  // not an array: read as a CSV header line
        {"a,b\n1\n", "row 2: 1 cells for 2 columns"},
        {"a\n\n1\n2,3\n", "row 3: 2 cells for 1 columns"},
        {"", "an empty table"},
        {" \n \n", "an empty table"},
    };
    for (const Case& c : cases) {
        Result<std::vector<Json>> rows = read_enrichment_table(c.text);
        EXPECT_EQ(rows ? compact(*rows) : rows.error(), c.rows) << c.text;
    }
}

TEST(VectorVrlTables, ArgumentsSplitAtTheFirstEquals) {
    EXPECT_EQ(split_table_arg("geo=geo.csv"), std::make_pair(std::string("geo"), std::string("geo.csv")));
    EXPECT_EQ(split_table_arg("=t.json"), std::make_pair(std::string(""), std::string("t.json")));
    EXPECT_EQ(split_table_arg("a=b=c"), std::make_pair(std::string("a"), std::string("b=c")));
    try {
        split_table_arg("geo.csv");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "--table geo.csv: expected NAME=FILE");
        EXPECT_EQ(exit_code_of_error(e), 2);
    }
}

TEST(VectorVrlRequest, ReadsProgramEventsAndTables) {
    TempDir dir;
    dir.write("p.vrl", ".a = 1\n");
    dir.write("e1.json", "[{\"x\":1},{\"x\":2}]");
    dir.write("e2.jsonl", "{\"y\":1}\n\"s\"\n");
    dir.write("t1.csv", "k,v\n1,2\n");
    dir.write("t2.json", R"([{"k":3}])");
    dir.write("bad.csv", "k,v\n1\n");
    VectorVrlArgs args;
    args.program = "p.vrl";
    args.events = {"e1.json", dir / "e2.jsonl"};
    args.tables = {"z=t1.csv", "a=t2.json", "z=t2.json"};
    args.timezone = "Europe/Berlin";
    const plugins::VrlRequest request = build_vector_vrl_request(args, dir.path());
    EXPECT_EQ(request.to_json_bytes(),
              R"({"abi":1,"program":".a = 1\n","events":[{"x":1},{"x":2},{"y":1},"s"],"timezone":"Europe/Berlin",)"
              R"("enrichment_tables":{"a":[{"k":3}],"z":[{"k":3}]}})");

    args.tables = {"t=bad.csv"};
    try {
        build_vector_vrl_request(args, dir.path());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), "--table t=bad.csv: row 2: 1 cells for 2 columns");
    }
    args.tables = {"t=missing.csv"};
    try {
        build_vector_vrl_request(args, dir.path());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.full_text(), (dir / "missing.csv").string() + ": No such file or directory (os error 2)");
    }
}

TEST(VectorVrlOutput, TextFormAndExitCode) {
    plugins::VrlResponse reply;
    reply.vector_version = "0.38.0";
    reply.vrl_version = "0.16.1";
    reply.compiled = true;
    reply.diagnostics_text = "warning[W1]: unused\n  \x1b[1m.a\x1b[0m\n";
    plugins::VrlResult kept;
    kept.event = Json::object();
    kept.output = json::parse(R"({"b":"\u001b]0;x\u0007","a":[1,2.5]})").value();
    plugins::VrlResult dropped;
    dropped.dropped = true;
    dropped.output = Json::object();
    dropped.error = "aborted: \u202ebad";
    plugins::VrlResult none;
    reply.results = {kept, dropped, none};

    EXPECT_EQ(vector_vrl_text(reply),
              "warning[W1]: unused\n  \\x1b[1m.a\\x1b[0m\n"
              "{\"a\":[1,2.5],\"b\":\"\\u001b]0;x\\u0007\"}\n"
              "# dropped (abort)\n"
              "# error: aborted: \\u{202e}bad\n"
              "# vector 0.38.0 (vrl 0.16.1): 3 event(s), 1 error(s)\n");
    EXPECT_EQ(vector_vrl_exit_code(reply), 3);
    reply.results = {kept};
    EXPECT_EQ(vector_vrl_exit_code(reply), 0);
    reply.compiled = false;
    reply.results = {};
    EXPECT_EQ(vector_vrl_exit_code(reply), 3);
    EXPECT_EQ(vector_vrl_text(reply), "warning[W1]: unused\n  \\x1b[1m.a\\x1b[0m\n"
                                      "# vector 0.38.0 (vrl 0.16.1): 0 event(s), 0 error(s)\n");
}

}  // namespace
}  // namespace wm::commands
