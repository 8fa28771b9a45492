#pragma once
// telegraf-parse: a Telegraf parser (a data_format and its options) run on
// local sample files by the catalog's parser module for a Telegraf version,
// with the metrics it makes, their line protocol, and a summary of metric,
// tag and field names and of fields whose values change type.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"

namespace wm::plugins {
struct SampleResult;
struct TelegrafParseRequest;
struct TelegrafParseResponse;
}  // namespace wm::plugins

namespace wm::commands {

class Call;

struct TelegrafParseArgs {
    std::optional<std::string> version;
    std::string parser;
    std::filesystem::path config;
    std::optional<std::string> metric_name;
    std::optional<std::string> time;
    std::vector<std::filesystem::path> samples;
};

// "parsers-parquet" for the parser "parquet" (exactly), else "parsers".
std::string telegraf_module_name(std::string_view parser);

// The name a sample is sent under: the last component of the path as written
// (lossy UTF-8), empty when the path ends in no name ("." or "..").
std::string sample_name(const std::filesystem::path& written);

// The request: the configuration's text and the samples' bytes, read from the
// paths joined to `cwd`, within the plug-in request limit.
plugins::TelegrafParseRequest build_telegraf_parse_request(const TelegrafParseArgs& args,
                                                           const std::filesystem::path& cwd);

// {"errors", "field_keys", "metrics", "tag_keys", "type_conflicts"}.
Json summarize_telegraf_results(const std::vector<plugins::SampleResult>& results);

// The text form: per result its "# {sample}" header, line protocol, warnings
// and error, then the summary line and the type conflicts. Text of the
// module's reply is made visible.
std::string telegraf_parse_text(const plugins::TelegrafParseResponse& reply, const Json& summary);
// The reply's JSON form with the summary under "summary".
Json telegraf_parse_json(const plugins::TelegrafParseResponse& reply, const Json& summary);

// The whole command; returns 3 when a result has an error, else 0.
int run_telegraf_parse_command(const TelegrafParseArgs& args, const Call& call);

}  // namespace wm::commands
