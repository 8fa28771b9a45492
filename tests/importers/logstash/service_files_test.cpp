#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "wm/importers/logstash/service_files.hpp"

namespace {

using namespace wm::importers::logstash;

constexpr const char* kBlock = "# BEGIN wendlemarch\npath.config: /etc/wm/wml_ab12/pipeline.conf\n# END wendlemarch\n";

TEST(LogstashManagedBlock, Removal) {
    struct Case {
        const char* text;
        const char* kept;
    };
    const Case cases[] = {
        {"a: 1\n# BEGIN wendlemarch v2\nx\n# END wendlemarch (managed)\nb: 2", "a: 1\nb: 2\n"},
        {"a: 1\r\n# BEGIN wendlemarch\r\nx\r\n# END wendlemarch\r\nb: 2\r\n", "a: 1\nb: 2\n"},
        {"a: 1\n# BEGIN wendlemarch\nx\n# BEGIN wendlemarch\ny\n# END wendlemarch\nb: 2\n", "a: 1\nb: 2\n"},
        {"a: 1\n# BEGIN wendlemarch\nb: 2\nc: 3\n", "a: 1\n"},  // no end line: to the end
        // An indented begin line is no marker, and an end line outside a block is
        // an ordinary line.
        {"  # BEGIN wendlemarch\nb: 2\n# END wendlemarch\n", "  # BEGIN wendlemarch\nb: 2\n# END wendlemarch\n"},
        {"# BEGIN wendlemarch\n# END wendlemarch\n", ""},
        {"", ""},
        {"\n", "\n"},
        {"a\rb", "a\rb\n"},  // only a carriage return before a line feed is dropped
    };
    for (const Case& c : cases) EXPECT_EQ(remove_managed_block(c.text), c.kept) << c.text;
}

TEST(LogstashYml, RewritesAroundTheManagedBlock) {
    struct Case {
        const char* current;
        const char* result;
    };
    const Case cases[] = {
        {"node.name: a\n# BEGIN wendlemarch\nconfig.string: old\n# END wendlemarch\nhttp.port: 9600\n",
         "node.name: a\nhttp.port: 9600\n\n"},
        {"node.name: a\n\n", "node.name: a\n\n"},
        {"node.name: a", "node.name: a\n\n"},
        {"\n", "\n\n"},
        {"", ""},
        {"pipeline.workers: 2 # config.string is ours\n", "pipeline.workers: 2 # config.string is ours\n\n"},
        {"api:\n  path.config: nested under another key\n", "api:\n  path.config: nested under another key\n\n"},
        {"# config.string: commented out\n", "# config.string: commented out\n\n"},
    };
    for (const Case& c : cases) {
        auto updated = update_logstash_yml(c.current, kBlock);
        ASSERT_TRUE(updated.ok()) << c.current << ": " << updated.error().message();
        EXPECT_EQ(*updated, std::string(c.result) + kBlock) << c.current;
    }
}

TEST(LogstashYml, RefusesSettingsTheProgramOwns) {
    const std::string nested =
        ": map; write its settings flat ({}.\u2026) so Wendlemarch can own path.config, config.string, "
        "config.reload.automatic, config.reload.interval, config.support_escapes";
    auto nested_message = [&](const std::string& key) {
        std::string m = "logstash.yml has a nested " + key + nested;
        m.replace(m.find("{}"), 2, key);
        return m;
    };
    struct Case {
        const char* current;
        std::string error;
    };
    const Case cases[] = {
        {"node.name: a\npath.config: /x\n", "path.config is set in logstash.yml; remove it, Wendlemarch sets it"},
        {"'config.string': input {}\n", "config.string is set in logstash.yml; remove it, Wendlemarch sets it"},
        {"\"config.reload.automatic\" : true\r\n", "config.reload.automatic is set in logstash.yml; remove it, Wendlemarch sets it"},
        {"config:\n  debug: true\n", nested_message("config")},
        {"path :\n  data: /var/lib\nconfig.support_escapes: true\n", nested_message("path")},
    };
    for (const Case& c : cases) {
        auto updated = update_logstash_yml(c.current, kBlock);
        ASSERT_FALSE(updated.ok()) << c.current;
        EXPECT_EQ(updated.error().message(), c.error);
    }
    // The program's own earlier block is not held against it.
    EXPECT_TRUE(update_logstash_yml(kBlock, kBlock).ok());
}

TEST(LogstashEnvFile, DropsTheOwnedVariables) {
    const char* current =
        "JAVA_HOME=/usr/lib/jvm\n"
        "export RUBYOPT=-W0\n"
        "  export export SSL_CERT_FILE=/x\n"
        "WENDLEMARCH_CONFIG_URL=x\n"
        "\tWENDLEMARCH_CONFIG_URL=y\n"
        "export  RUBYOPT=x\n"
        "rubyopt=x\n"
        "WENDLEMARCH_CONFIG_URLX=kept\n"
        "# WENDLEMARCH_CONFIG_URL=in a comment\n"
        "LS_OPTS=\"RUBYOPT=x\"\n"
        "# BEGIN wendlemarch\nWENDLEMARCH_CONFIG_URL=old\n# END wendlemarch\n"
        "LS_HEAP=1g";
    EXPECT_EQ(update_logstash_env_file(current, "# BEGIN wendlemarch\nRUBYOPT=-W0\n# END wendlemarch\n"),
              "JAVA_HOME=/usr/lib/jvm\n"
              "export  RUBYOPT=x\n"
              "rubyopt=x\n"
              "WENDLEMARCH_CONFIG_URLX=kept\n"
              "# WENDLEMARCH_CONFIG_URL=in a comment\n"
              "LS_OPTS=\"RUBYOPT=x\"\n"
              "LS_HEAP=1g\n"
              "# BEGIN wendlemarch\nRUBYOPT=-W0\n# END wendlemarch\n");

    std::string out = "kept: ";
    strip_env_exports("A=1\r\nRUBYOPT=2\r\nB=3\r\n", out);
    EXPECT_EQ(out, "kept: A=1\nB=3\n");
    EXPECT_FALSE(keep_env_line("\u00a0export SSL_CERT_FILE=/x"));  // Unicode white space
}

TEST(LogstashEnvFile, FindsTheConfigurationAddress) {
    struct Case {
        const char* text;
        std::optional<std::string> url;
    };
    const Case cases[] = {
        {"A=1\n   WENDLEMARCH_CONFIG_URL=https://h/p/wml_ab12/pipeline.conf  \nWENDLEMARCH_CONFIG_URL=second\n",
         "https://h/p/wml_ab12/pipeline.conf"},
        {"export WENDLEMARCH_CONFIG_URL=x\n", std::nullopt},
        {"WENDLEMARCH_CONFIG_URL=\n", ""},
        {"WENDLEMARCH_CONFIG_URL=\"quoted\"\r\n", "\"quoted\""},
        {"WENDLEMARCH_CONFIG_URLX=x\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(find_env_config_url(c.text), c.url) << c.text;
}

TEST(LogstashEnvFile, ManagedPipelineIds) {
    struct Case {
        const char* url;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"https://wm.example/agent/v1/pipelines/wml_ab12/pipeline.conf", "wml_ab12"},
        {"wml_/pipeline.conf", "wml_"},
        {"file:///etc/logstash/conf.d/ab12/pipeline.conf", std::nullopt},
        {"https://h/wml_ab12/pipeline.conf?x=1", std::nullopt},
        {"https://h/wml_ab12/pipeline.conf/", std::nullopt},
        {"/pipeline.conf", std::nullopt},
        {"pipeline.conf", std::nullopt},
        {"C:\\x\\wml_ab12\\pipeline.conf", std::nullopt},
        {"C:\\x/a\\wml_ab12/pipeline.conf", std::nullopt},  // only "/" separates: the piece is "a\wml_ab12"
    };
    for (const Case& c : cases) EXPECT_EQ(managed_pipeline_id(c.url), c.id) << c.url;
}

TEST(LogstashEnvFile, ChecksABlockBeforeItIsWritten) {
    const char* accepted[] = {
        "# BEGIN wendlemarch\nWENDLEMARCH_CONFIG_URL=https://wm.example/a?b=1\nRUBYOPT=\"-W0 -Eutf-8\"\n"
        "SSL_CERT_FILE='/etc/wm/ca bundle.pem'\n\n  # a note\n# END wendlemarch\n",
        "A_1=$HOME/x\r\n",
        "X=a\\ b\n",
        "",
    };
    for (const char* block : accepted) {
        auto checked = check_env_block(block);
        EXPECT_TRUE(checked.ok()) << block << ": " << checked.error().message();
    }
    const char* refused[][2] = {
        {"A=1\nX=$(id)\n", "X=$(id)"},
        {"A=1\nthis line has no equals sign\n", "this line has no equals sign"},
        {"X=`id`\n", "X=`id`"},
        {"X=\"$(id)\"\n", "X=\"$(id)\""},
        {"X=1; id\n", "X=1; id"},
        {"X=a&id\n", "X=a&id"},
        {"X=a|id\n", "X=a|id"},
        {"X=a>/etc/passwd\n", "X=a>/etc/passwd"},
        {"X=a b\n", "X=a b"},
        {"X=\"open\n", "X=\"open"},
        {"X=a\\\n", "X=a\\"},
        {"X=a\tb\n", "X=a\tb"},
        {"X=a\x1b[2J\n", "X=a\x1b[2J"},
        {"1X=a\n", "1X=a"},
        {" X=a\n", " X=a"},
        {"export X=a\n", "export X=a"},
    };
    for (const auto& [block, line] : refused) {
        auto checked = check_env_block(block);
        ASSERT_FALSE(checked.ok()) << block;
        EXPECT_EQ(checked.error().message(),
                  std::string("refusing the environment block: not a comment or a plain NAME=VALUE line: ") + line);
    }
}

}  // namespace
