#include "wm/commands/telegraf_parse.hpp"

#include <map>
#include <set>

#include "tools/request_budget.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/tool_modules.hpp"
#include "wm/core/json.hpp"
#include "wm/core/utf8.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/table.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"
#include "wm/plugins/requests.hpp"

namespace wm::commands {

namespace {

// A sample that the parser refused is reported, not a failure of the command.
constexpr int kExitSampleErrors = 3;

std::string_view type_class(const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer";
        case Json::value_t::number_float: return "float";
        case Json::value_t::string: return "string";
        default: return "other";
    }
}

Json string_array(const std::set<std::string>& texts) {
    Json array = Json::array();
    for (const std::string& text : texts) array.push_back(text);
    return array;
}

// One line of our own words around module text, made visible, and "\n".
void append_line(std::string& out, std::string_view line) {
    output::append_visible_text(out, line);
    out += '\n';
}

}  // namespace

std::string telegraf_module_name(std::string_view parser) {
    return parser == "parquet" ? "parsers-parquet" : "parsers";
}

std::string sample_name(const std::filesystem::path& written) {
    // The last component, where "." components and trailing slashes do not count.
    std::string_view text = written.native();
    std::string_view last;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view part = text.substr(start, end - start);
        if (!part.empty() && part != ".") last = part;
        start = end + 1;
    }
    if (last == "..") return "";
    return utf8::lossy(last);
}

plugins::TelegrafParseRequest build_telegraf_parse_request(const TelegrafParseArgs& args,
                                                           const std::filesystem::path& cwd) {
    using tools::RequestBudget;
    const std::filesystem::path config = cwd / args.config;
    std::vector<RequestBudget::File> files{{config, RequestBudget::Form::Text}};
    for (const auto& sample : args.samples) files.push_back({cwd / sample, RequestBudget::Form::Base64});
    RequestBudget budget;
    budget.check_sizes(files);

    plugins::TelegrafParseRequest request;
    request.parser = args.parser;
    request.config_toml = budget.read_text(config);
    request.metric_name = args.metric_name;
    request.default_time = args.time;
    for (const auto& sample : args.samples) {
        request.samples.push_back({sample_name(sample), budget.read_bytes(cwd / sample)});
    }
    return request;
}

Json summarize_telegraf_results(const std::vector<plugins::SampleResult>& results) {
    std::uint64_t metrics = 0;
    std::uint64_t errors = 0;
    std::set<std::string> tag_keys;
    std::map<std::string, std::set<std::string>> field_classes;
    for (const plugins::SampleResult& result : results) {
        if (result.error) ++errors;
        for (const plugins::Metric& metric : result.metrics) {
            ++metrics;
            for (const auto& [key, value] : metric.tags) tag_keys.insert(key);
            for (const auto& [key, value] : metric.fields) field_classes[key].insert(std::string(type_class(value)));
        }
    }
    std::set<std::string> field_keys;
    Json conflicts = Json::object();
    for (const auto& [key, classes] : field_classes) {
        field_keys.insert(key);
        if (classes.size() >= 2) conflicts[key] = string_array(classes);
    }
    Json summary = Json::object();
    summary["errors"] = errors;
    summary["field_keys"] = string_array(field_keys);
    summary["metrics"] = metrics;
    summary["tag_keys"] = string_array(tag_keys);
    summary["type_conflicts"] = std::move(conflicts);
    return summary;
}

std::string telegraf_parse_text(const plugins::TelegrafParseResponse& reply, const Json& summary) {
    std::string out;
    for (const plugins::SampleResult& result : reply.results) {
        append_line(out, "# " + result.sample);
        out += output::visible_lines(result.line_protocol);
        if (!result.line_protocol.empty() && result.line_protocol.back() != '\n') out += '\n';
        for (const std::string& warning : result.warnings) append_line(out, "# warning: " + warning);
        if (result.error) append_line(out, "# error: " + *result.error);
    }
    const Json none;
    const Json* metrics = json::member(summary, "metrics");
    const Json* tags = json::member(summary, "tag_keys");
    const Json* fields = json::member(summary, "field_keys");
    append_line(out, "# telegraf " + reply.telegraf_version + ": " +
                         output::json_value_text(metrics != nullptr ? *metrics : none) +
                         " metric(s); tags: " + output::json_value_text(tags != nullptr ? *tags : none) +
                         "; fields: " + output::json_value_text(fields != nullptr ? *fields : none));
    if (const Json* conflicts = json::object_member(summary, "type_conflicts")) {
        for (const auto& [key, classes] : conflicts->items()) {
            append_line(out, "# type conflict: " + key + " is " + output::json_value_text(classes));
        }
    }
    return out;
}

Json telegraf_parse_json(const plugins::TelegrafParseResponse& reply, const Json& summary) {
    Json value = reply.to_json_value();
    value["summary"] = summary;
    return value;
}

int run_telegraf_parse_command(const TelegrafParseArgs& args, const Call& call) {
    const output::OutputContext& ctx = call.out();
    const std::string version = tool_version(call, AgentKind::Telegraf, args.version);
    const plugins::TelegrafParseRequest request = build_telegraf_parse_request(args, ctx.cwd);
    const std::string module = fetch_tool_module(call, AgentKind::Telegraf, version, telegraf_module_name(args.parser));
    const std::filesystem::path compiled = prepare_compiled_module_folder(ctx.cache_dir);

    const auto* bytes = reinterpret_cast<const std::uint8_t*>(module.data());
    auto reply = plugins::run_telegraf_parse_task(compiled, std::span<const std::uint8_t>(bytes, module.size()), request);
    if (!reply) throw std::move(reply).error();

    const Json summary = summarize_telegraf_results(reply->results);
    output::show(ctx, telegraf_parse_json(*reply, summary),
                 [&](const Json&) { return output::RawView{telegraf_parse_text(*reply, summary)}; });
    return json::u64_member(summary, "errors").value_or(0) > 0 ? kExitSampleErrors : kExitSuccess;
}

}  // namespace wm::commands
