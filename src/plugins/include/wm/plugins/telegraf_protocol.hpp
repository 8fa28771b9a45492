#pragma once
// The Telegraf parser plug-in protocol, version (abi) 1: the request the host
// writes to the module's standard input, the reply it reads from the module's
// standard output, the acceptance of that reply and its value for printing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/plugins/plugin_error.hpp"

namespace wm::plugins {

// The protocol version this host speaks.
inline constexpr std::uint32_t kPluginAbi = 1;

struct ParserSample {
    std::string name;
    std::string data;  // raw bytes; written as Base64
};

struct TelegrafParseRequest {
    std::uint32_t abi = kPluginAbi;
    std::string parser;
    std::string config_toml;
    std::optional<std::string> metric_name;
    std::optional<std::string> default_time;
    std::vector<ParserSample> samples;

    // Compact JSON, keys in the order above, absent optional keys left out.
    std::string to_json() const;
};

struct Metric {
    std::string name;
    std::map<std::string, std::string> tags;
    std::map<std::string, Json> fields;  // numbers keep their kind
    std::string time;

    // The record alone, by the rules of RawResponse::from_json.
    static Result<Metric> from_json(std::string_view bytes);
    Json to_json_value() const;
};

struct SampleResult {
    std::string sample;
    std::vector<Metric> metrics;
    std::string line_protocol;
    std::vector<std::string> warnings;
    std::optional<std::string> error;

    // The record alone, by the rules of RawResponse::from_json.
    static Result<SampleResult> from_json(std::string_view bytes);
    Json to_json_value() const;
};

// The reply as the module wrote it.
struct RawResponse {
    std::uint32_t abi = 0;
    std::string telegraf_version;
    std::optional<std::vector<SampleResult>> results;
    std::optional<std::vector<std::string>> parsers;
    std::optional<std::string> error;

    // Reads the whole standard output of the module: one record (object or
    // positional array) followed by nothing but white space. The error text
    // carries the position: "{message} at line {} column {}".
    static Result<RawResponse> from_json(std::string_view bytes);
};

// The accepted reply.
struct TelegrafParseResponse {
    std::uint32_t abi = kPluginAbi;
    std::string telegraf_version;
    std::vector<SampleResult> results;

    // Keys in byte order: abi, results, telegraf_version.
    Json to_json_value() const;
};

// Reads the module's output as the run does: a reading failure is Response,
// a reply with `error` is Rejected (before anything else is looked at), an
// abi other than 1 is Response "module answered with abi {}".
Expected<RawResponse> read_telegraf_reply(std::string_view bytes);

// The last acceptance step: a reply without `results` is Response "no results";
// otherwise `parsers` and `error` are dropped.
Expected<TelegrafParseResponse> accept_telegraf_reply(RawResponse reply);

// Standard Base64 with padding, no line breaks.
std::string base64_encode(std::string_view bytes);

}  // namespace wm::plugins
