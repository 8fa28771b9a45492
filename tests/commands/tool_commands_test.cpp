// telegraf-parse, vector-vrl and catalog against a loopback server that
// serves the stand-in tool module (modules/tool_module.c), which answers with
// the reply written into the parser configuration or the VRL program.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <mutex>

#include "command_harness.hpp"
#include "raw_http_server.hpp"
#include "temp_dir.hpp"
#include "wm/api/http_client.hpp"
#include "wm/core/interrupt.hpp"
#include "wm/core/json.hpp"
#include "wm/plugins/plugin_error.hpp"

#ifdef WM_TOOL_TEST_MODULE

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::testing::RawHttpServer;
using api::testing::RawRequest;
using api::testing::TempDir;
using testing::Outcome;
using Words = std::vector<std::string>;

std::string digest_of(std::string_view bytes) {
    return plugins::ModuleId::of({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}).text();
}

// A Telegraf reply: two samples, the second with an error, a field whose type
// changes, a warning.
constexpr const char* kTelegrafReply = R"({"abi":1,"telegraf_version":"1.30.2","results":[
  {"sample":"a.json","metrics":[{"name":"cpu","tags":{"host":"h1"},"fields":{"x":1},"time":"2024-01-01T00:00:00Z"}],
   "line_protocol":"cpu,host=h1 x=1i 1704067200000000000","warnings":["w1"]},
  {"sample":"b.json","metrics":[{"name":"cpu","tags":{},"fields":{"x":1.5},"time":"2024-01-01T00:00:00Z"}],
   "line_protocol":"cpu x=1.5 1704067200000000000\n","error":"bad input"}]})";

constexpr const char* kTelegrafText =
    "# a.json\n"
    "cpu,host=h1 x=1i 1704067200000000000\n"
    "# warning: w1\n"
    "# b.json\n"
    "cpu x=1.5 1704067200000000000\n"
    "# error: bad input\n"
    "# telegraf 1.30.2: 2 metric(s); tags: host; fields: x\n"
    "# type conflict: x is float,integer\n";

struct ToolCommands : ::testing::Test {
    TempDir dir;
    const std::string module = TempDir::read(WM_TOOL_TEST_MODULE);
    const std::string sha = digest_of(module);
    FakeInterrupt interrupt;  // retry pauses pass at once

    std::mutex mutex;
    std::deque<std::string> scripted;  // replies that come before the defaults
    std::string summary = R"({"groups":[{"key":{"version":"1.30.0"},"count":1}]})";
    RawHttpServer server{[this](const RawRequest& r) { return respond(r); }};
    std::string server_url = server.url();

    std::string respond(const RawRequest& r) {
        std::lock_guard lock(mutex);
        if (!scripted.empty()) {
            std::string reply = std::move(scripted.front());
            scripted.pop_front();
            return reply;
        }
        const std::string target = r.request_line();
        if (target.find(" /api/v1/agents/summary?") != std::string::npos) return RawHttpServer::reply(200, summary);
        if (target.find("/wasm/") != std::string::npos) {
            auto tags = r.values("if-none-match");
            if (!tags.empty() && tags.front() == "\"" + sha + "\"") return RawHttpServer::reply(304, "");
            return RawHttpServer::reply(200, module);
        }
        return RawHttpServer::reply(404, R"({"code":"not_found","title":"Not found"})");
    }

    ToolCommands() {
        fs::create_directories(dir / "work");
        dir.write("work/p.toml", kTelegrafReply);
        dir.write("work/a.json", "{\"a\":1}");
        dir.write("work/b.json", "{\"b\":2}");
    }

    fs::path folder() const { return dir / "cache" / "wasm"; }
    std::vector<RawRequest> requests() const { return server.requests(); }
    // Request lines and if-none-match values from request `from` on.
    std::vector<std::string> asked(std::size_t from = 0) const {
        std::vector<std::string> out;
        auto all = requests();
        for (std::size_t i = from; i < all.size(); ++i) {
            std::string line = all[i].request_line();
            line = line.substr(0, line.rfind(' '));
            for (const std::string& tag : all[i].values("if-none-match")) line += " [" + tag + "]";
            out.push_back(line);
        }
        return out;
    }

    // The command line run against the loopback server, in dir/work.
    Outcome run(const Words& words) {
        testing::CommandHarness h;
        h.client = api::HttpClient::create(server_url, "wmt_test", std::nullopt);
        h.cwd = dir / "work";
        h.cache_dir = dir / "cache";
        h.interrupt = &interrupt;
        return h.run(words);
    }
    // telegraf-parse of a.json and b.json with p.toml, and more words.
    Outcome telegraf(const Words& more = {"--version", "1.30.0"}) {
        Words words = {"telegraf-parse", "--parser", "json", "--config", "p.toml", "a.json", "b.json"};
        words.insert(words.end(), more.begin(), more.end());
        return run(words);
    }
    void server_down() {
        RawHttpServer gone{[](const RawRequest&) { return std::string(); }};
        server_url = gone.url();
    }
};

TEST_F(ToolCommands, TelegrafParsePrintsEachSampleAndTheSummaryAndEndsWith3OnAnError) {
    Outcome r = telegraf();
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(r.out, kTelegrafText);
    EXPECT_EQ(r.err, "");

    r = telegraf({"--version", "1.30.0", "-o", "json"});
    EXPECT_EQ(r.code, 3);
    const Json printed = json::parse(r.out).value();
    EXPECT_EQ(json::to_compact(printed["summary"]),
              R"({"errors":1,"field_keys":["x"],"metrics":2,"tag_keys":["host"],"type_conflicts":{"x":["float","integer"]}})");
    EXPECT_LT(r.out.find("\n  \"results\""), r.out.find("\n  \"summary\""));
    EXPECT_LT(r.out.find("\n  \"summary\""), r.out.find("\n  \"telegraf_version\""));
}

TEST_F(ToolCommands, TheModuleIsDownloadedOnceAndAskedForWithItsDigestAfterwards) {
    ASSERT_EQ(telegraf().code, 3);
    EXPECT_EQ(asked(), (std::vector<std::string>{"GET /api/v1/catalog/telegraf/1.30.0/wasm/parsers"}));
    EXPECT_EQ(TempDir::read(folder() / (sha + ".wasm")), module);
    EXPECT_EQ(TempDir::read(folder() / "telegraf-1.30.0-parsers.sha256"), sha + "\n");
    EXPECT_TRUE(fs::is_directory(folder() / "compiled"));
    EXPECT_EQ(fs::status(folder() / "compiled").permissions() & fs::perms::all, fs::perms::owner_all);

    auto written = [&] {
        std::vector<std::pair<std::string, fs::file_time_type>> out;
        for (const auto& e : fs::directory_iterator(folder())) {
            if (e.is_regular_file()) out.emplace_back(e.path().filename(), e.last_write_time());
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto before = written();
    EXPECT_EQ(telegraf().out, kTelegrafText);
    EXPECT_EQ(asked(1), (std::vector<std::string>{"GET /api/v1/catalog/telegraf/1.30.0/wasm/parsers [\"" + sha + "\"]"}));
    EXPECT_EQ(written(), before);

    // A damaged module after a 304 is fetched again without the tag.
    std::ofstream(folder() / (sha + ".wasm"), std::ios::binary) << "damaged";
    EXPECT_EQ(telegraf().out, kTelegrafText);
    EXPECT_EQ(asked(2), (std::vector<std::string>{"GET /api/v1/catalog/telegraf/1.30.0/wasm/parsers [\"" + sha + "\"]",
                                                  "GET /api/v1/catalog/telegraf/1.30.0/wasm/parsers"}));
    EXPECT_EQ(TempDir::read(folder() / (sha + ".wasm")), module);

    // A 500 and then the module.
    scripted = {RawHttpServer::reply(500, "<html>oops</html>"), RawHttpServer::reply(200, module)};
    EXPECT_EQ(telegraf().code, 3);
    EXPECT_EQ(asked(4).size(), 2u);
}

TEST_F(ToolCommands, WithoutTheServerOnlyAnIntactCachedModuleRuns) {
    // A sidecar that points outside the cache folder is no entry.
    fs::create_directories(folder());
    dir.write("cache/x.wasm", module);
    dir.write("cache/wasm/telegraf-1.30.0-parsers.sha256", "../x\n");
    ASSERT_EQ(telegraf().code, 3);
    EXPECT_EQ(asked(), (std::vector<std::string>{"GET /api/v1/catalog/telegraf/1.30.0/wasm/parsers"}));

    server_down();
    Outcome r = telegraf();
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, kTelegrafText);
    EXPECT_EQ(r.err, "offline (GET " + server_url +
                         "/api/v1/catalog/telegraf/1.30.0/wasm/parsers); using the cached module\n");

    std::ofstream(folder() / (sha + ".wasm"), std::ios::binary | std::ios::app) << "appended";
    r = telegraf();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: offline (GET " + server_url +
                         "/api/v1/catalog/telegraf/1.30.0/wasm/parsers); the cached module " +
                         (folder() / (sha + ".wasm")).string() +
                         " is damaged, connect to the server to download it again\n");
}

TEST_F(ToolCommands, ModuleNameAndDefaultVersion) {
    ASSERT_EQ(run({"telegraf-parse", "--version", "1.30.0", "--parser", "parquet", "--config", "p.toml"}).code, 3);
    ASSERT_EQ(run({"telegraf-parse", "--version", "1.30.0", "--parser", "Parquet", "--config", "p.toml"}).code, 3);
    summary = R"({"groups":[{"key":{"version":"1.9.0"},"count":3},{"key":{"version":"1.10.0"},"count":3},
                            {"key":{"version":"2.0.0"},"count":2.5}]})";
    ASSERT_EQ(telegraf({}).code, 3);
    EXPECT_EQ(asked(), (std::vector<std::string>{"GET /api/v1/catalog/telegraf/1.30.0/wasm/parsers-parquet",
                                                 "GET /api/v1/catalog/telegraf/1.30.0/wasm/parsers",
                                                 "GET /api/v1/agents/summary?kind=telegraf&group_by=version",
                                                 "GET /api/v1/catalog/telegraf/1.9.0/wasm/parsers"}));

    summary = R"({"groups":[{"key":{"version":""},"count":3},{"key":{},"count":3}]})";
    Outcome r = telegraf({});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "error: no telegraf agents to take the version from; give --version\n");
}

TEST_F(ToolCommands, TelegrafParseRefusesFilesLargerThanARequest) {
    // 25 MiB of samples are 33.3 MiB in Base64.
    const std::string big(25 * 1024 * 1024, 'x');
    dir.write("work/big.bin", big);
    Outcome r = telegraf({"big.bin", "--version", "1.30.0"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "error: " + (dir / "work/big.bin").string() +
                         ": the files make the request larger than 33554432 bytes\n");
    EXPECT_TRUE(requests().empty());
}

// --- vector-vrl ----------------------------------------------------------------

struct VectorVrlCommand : ToolCommands {
    // vector-vrl with a program whose reply carries the request as the first
    // result's event, and more words.
    Outcome mirror(const Words& more) {
        dir.write("work/mirror.vrl", R"({"abi":1,"vector_version":"0.38.0","vrl_version":"0.16.1","compiled":true,
            "diagnostics_text":"","results":[{"event":@REQUEST@,"dropped":false}]})");
        Words words = {"vector-vrl", "--version", "0.38.0", "--program", "mirror.vrl"};
        words.insert(words.end(), more.begin(), more.end());
        return run(words);
    }
    // What the module got, from the mirror's JSON form.
    Json request_seen(const Outcome& r) {
        EXPECT_EQ(r.code, 0) << r.err;
        const Json printed = json::parse(r.out).value();
        return printed.at("results").at(0).at("event");
    }
};

TEST_F(VectorVrlCommand, EventFilesInEachForm) {
    dir.write("work/array.json", "[{\"n\":1},{\"n\":2},{\"n\":3}]");
    dir.write("work/one.json", "{\"n\":4}");
    dir.write("work/lines.json", "{\"n\":5}\n\n[6,7]\r\n");
    dir.write("work/empty.json", "");
    const Json seen = request_seen(mirror({"-o", "json", "array.json", "one.json", "lines.json", "empty.json"}));
    EXPECT_EQ(json::to_compact(seen.at("events")), R"([{"n":1},{"n":2},{"n":3},{"n":4},{"n":5},[6,7]])");
    EXPECT_EQ(seen.at("abi"), 1);

    dir.write("work/broken.json", "{\"n\":1}\n\n{\"n\":\n");
    const std::size_t sent = requests().size();
    Outcome r = mirror({"one.json", "broken.json"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "error: " + (dir / "work/broken.json").string() + ":3: EOF while parsing a value at line 1 column 5\n");
    EXPECT_EQ(requests().size(), sent);  // the module is not even fetched
}

TEST_F(VectorVrlCommand, EnrichmentTablesAndTheirErrors) {
    dir.write("work/geo.csv", "ip , city\n10.0.0.1, Oslo \n");
    dir.write("work/codes.json", R"([{"code":1}])");
    const Json seen = request_seen(
        mirror({"-o", "json", "--table", "geo=geo.csv", "--table", "codes=codes.json", "--table", "geo=codes.json"}));
    EXPECT_EQ(json::to_compact(seen.at("enrichment_tables")), R"({"codes":[{"code":1}],"geo":[{"code":1}]})");

    dir.write("work/empty.csv", " \n");
    dir.write("work/numbers.json", "[1]");
    dir.write("work/short.csv", "a,b\n1\n");
    const std::pair<const char*, std::string> cases[] = {
        {"geo.csv", "--table geo.csv: expected NAME=FILE"},
        {"t=empty.csv", "--table t=empty.csv: an empty table"},
        {"t=numbers.json", "--table t=numbers.json: a JSON table is an array of objects"},
        {"t=short.csv", "--table t=short.csv: row 2: 1 cells for 2 columns"},
        {"t=none.csv", (dir / "work/none.csv").string() + ": No such file or directory (os error 2)"},
    };
    for (const auto& [table, message] : cases) {
        Outcome r = mirror({"--table", table});
        EXPECT_EQ(r.err, "error: " + message + "\n");
        EXPECT_EQ(r.code, message.starts_with("--table") ? 2 : 1) << table;
    }
}

TEST_F(VectorVrlCommand, DroppedEventsErrorsAndACompileFailure) {
    dir.write("work/p.vrl", R"({"abi":1,"vector_version":"0.38.0","vrl_version":"0.16.1","compiled":true,
        "diagnostics_text":"","results":[
          {"event":{"a":1},"output":{"b":2,"a":1},"dropped":false},
          {"event":{"a":2},"output":{"a":2},"dropped":true,"error":"aborted"}]})");
    const Words args = {"vector-vrl", "--version", "0.38.0", "--program", "p.vrl"};
    Outcome r = run(args);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out,
              "{\"a\":1,\"b\":2}\n"
              "# dropped (abort)\n"
              "# error: aborted\n"
              "# vector 0.38.0 (vrl 0.16.1): 2 event(s), 1 error(s)\n");

    dir.write("work/p.vrl", R"({"abi":1,"vector_version":"0.38.0","vrl_version":"0.16.1","compiled":false,
        "diagnostics":[{"severity":"error","code":100,"message":"unexpected end of program"}],
        "diagnostics_text":"error[E100]: unexpected end of program\n"})");
    r = run(args);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "error[E100]: unexpected end of program\n# vector 0.38.0 (vrl 0.16.1): 0 event(s), 0 error(s)\n");
    r = run({"vector-vrl", "--version", "0.38.0", "--program", "p.vrl", "-o", "json"});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(json::parse(r.out).value().at("compiled"), false);
    EXPECT_EQ(asked().back(), "GET /api/v1/catalog/vector/0.38.0/wasm/vrl [\"" + sha + "\"]");
}

// --- catalog --------------------------------------------------------------------

TEST_F(ToolCommands, CatalogPathsAgainstTheServer) {
    scripted = {RawHttpServer::reply(200, R"({"items":[{"agent_kind":"telegraf","version":"1.29.9"},
                                               {"agent_kind":"telegraf","version":"v1.30.0"},
                                               {"agent_kind":"telegraf","version":"1.30"}]})"),
                RawHttpServer::reply(200, R"({"section":"inputs","plugin":"cpu"})"),
                RawHttpServer::reply(200, R"({"items":[]})")};
    Outcome r = run({"catalog", "show", "telegraf", "inputs.cpu"});
    EXPECT_EQ(r.code, 0) << r.err;
    r = run({"catalog", "search", "disk io", "--version", "1.30 beta"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(asked(), (std::vector<std::string>{"GET /api/v1/catalog/bundles",
                                                 "GET /api/v1/catalog/telegraf/v1.30.0/plugins/inputs/cpu",
                                                 "GET /api/v1/catalog/telegraf/1.30%20beta/plugins?q=disk+io"}));

    r = run({"catalog", "show", "telegraf", "cpu"});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "error: expected SECTION.PLUGIN, e.g. inputs.cpu\n");
    EXPECT_EQ(requests().size(), 3u);
}

}  // namespace
}  // namespace wm::commands

#endif
