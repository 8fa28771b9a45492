// `import alloy` as a command line: the layer and report it writes, and
// inputs that must fail without writing anything.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import_workspace.hpp"
#include "temp_dir.hpp"
#include "tree_listing.hpp"
#include "wm/spec/validate.hpp"

namespace wm::commands {
namespace {

namespace fs = std::filesystem;
using api::testing::TempDir;
using api::testing::tree_listing;

constexpr std::string_view kAgentConfig = R"(logging {
  level = "warn"
}

prometheus.exporter.unix "Host" {
  set_collectors = ["cpu", "meminfo"]
}

prometheus.scrape "host" {
  targets    = prometheus.exporter.unix.Host.targets
  forward_to = [prometheus.remote_write.central.receiver]
}

prometheus.remote_write "central" {
  endpoint {
    url = sys.env("REMOTE_WRITE_URL")

    basic_auth {
      username = "edge"
      password = "s3cr3t"
    }
  }
  external_labels = { host = constants.hostname }
}
)";

struct ImportAlloyCommand : testing::ImportWorkspace {
    ImportAlloyCommand() {
        dir.write("conf/agent.alloy", std::string(kAgentConfig));
    }
};

TEST_F(ImportAlloyCommand, WritesOneCanonicalLayer) {
    testing::Outcome r = run({"import", "alloy", "../conf/agent.alloy", "--prefix", "layers/alloy"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string source = (wc / "../conf/agent.alloy").string();
    EXPECT_EQ(r.out, source +
                         " \u2192 layers/alloy/agent.toml (3 instance(s))\n"
                         "  warning: logging block: local config, not imported\n"
                         "  warning: prometheus.exporter.unix.Host: renamed to prometheus.exporter.unix.host "
                         "(labels of instance keys are [a-z_][a-z0-9_]*, wendlemarch* is reserved)\n"
                         "  warning: prometheus.remote_write.central: raw text sets password; move the credential "
                         "to a Secret\n");

    const std::string layer = TempDir::read(wc / "layers/alloy/agent.toml");
    EXPECT_EQ(spec::canonicalize_spec_file("layers/alloy/agent.toml", layer).value(), layer);
    for (std::string_view part : {"agentKind = \"alloy\"", "name = \"imported-agent\"",
                                  "ref = \"prometheus.exporter.unix.host.targets\"", "basic_auth {"})
        EXPECT_NE(layer.find(part), std::string::npos) << part << "\n" << layer;
}

TEST_F(ImportAlloyCommand, RefusalsWriteNothing) {
    dir.write("deep/arrays.alloy", "a.b \"c\" {\n  x = " + std::string(10000, '[') + "\n}\n");
    std::string blocks = "a.b \"c\" {\n";
    for (int i = 0; i < 10000; ++i) blocks += "b {\n";
    dir.write("deep/blocks.alloy", blocks);
    dir.write("split/a.alloy", "a.b \"one\" {\n  x = 1\n");
    dir.write("split/b.alloy", "b.c \"two\" { }\n");
    dir.write("empty/only.alloy", "logging { }\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"../deep/arrays.alloy", "arrays.alloy: 2:106: nesting deeper than 100 levels\n"},
        {"../deep/blocks.alloy", "blocks.alloy: 101:3: nesting deeper than 100 levels\n"},
        {"../split", "split/a.alloy: 3:1: expected }, got end of file\n"},
        {"../empty", "empty.alloy: no components to import\n"},
        {"../missing.alloy", "missing.alloy: No such file or directory (os error 2)\n"},
        {"../conf/none", "none: No such file or directory (os error 2)\n"},
    };
    for (const auto& [path, err] : cases) {
        const std::vector<std::string> before = tree_listing(dir.path());
        testing::Outcome r = run({"import", "alloy", path});
        EXPECT_EQ(r.code, 1) << path;
        EXPECT_EQ(r.out, "");
        ASSERT_GE(r.err.size(), err.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - err.size()), err) << r.err;
        EXPECT_EQ(tree_listing(dir.path()), before) << path;
    }
}

}  // namespace
}  // namespace wm::commands
