#include "wm/commands/vector_vrl.hpp"

#include "tools/request_budget.hpp"
#include "wm/commands/arg_helpers.hpp"
#include "wm/commands/call.hpp"
#include "wm/commands/tool_modules.hpp"
#include "wm/commands/command_errors.hpp"
#include "wm/core/json.hpp"
#include "wm/core/unicode.hpp"
#include "wm/output/output_context.hpp"
#include "wm/output/records.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"
#include "wm/plugins/requests.hpp"

namespace wm::commands {

namespace {

// A program that does not compile, or events that raise errors, are reported,
// not failures of the command.
constexpr int kExitProgramErrors = 3;

// The elements of the text when it is one JSON array.
std::optional<std::vector<Json>> json_array_elements(std::string_view text) {
    Expected<Json> value = json::parse(text);
    if (!value || !value->is_array()) return std::nullopt;
    return value->get<std::vector<Json>>();
}

plugins::VrlRow row_of(Json object) {
    plugins::VrlRow row;
    for (auto& [key, value] : object.items()) row.emplace(key, std::move(value));
    return row;
}

void append_line(std::string& out, std::string_view line) {
    output::append_visible_text(out, line);
    out += '\n';
}

}  // namespace

std::vector<Json> read_events_text(std::string_view text, std::string_view path) {
    if (Expected<Json> whole = json::parse(text)) {
        if (whole->is_array()) return whole->get<std::vector<Json>>();
        return {std::move(*whole)};
    }
    std::vector<Json> events;
    const std::vector<std::string_view> lines = output::split_text_lines(text);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (unicode::trim(lines[index]).empty()) continue;
        Expected<Json> event = json::parse(lines[index]);
        if (!event) throw file_line_context_error(path, index + 1, event.error().message());
        events.push_back(std::move(*event));
    }
    return events;
}

Result<std::vector<Json>> read_enrichment_table(std::string_view text) {
    if (std::optional<std::vector<Json>> elements = json_array_elements(text)) {
        return json_table_rows(std::move(*elements));
    }
    return output::read_csv_table(text);
}

std::pair<std::string, std::string> split_table_arg(const std::string& argument) {
    const std::size_t eq = argument.find('=');
    if (eq == std::string::npos) throw table_arg_format_error(argument);
    return {argument.substr(0, eq), argument.substr(eq + 1)};
}

plugins::VrlRequest build_vector_vrl_request(const VectorVrlArgs& args, const std::filesystem::path& cwd) {
    using tools::RequestBudget;
    std::vector<std::pair<std::string, std::filesystem::path>> tables;
    for (const std::string& argument : args.tables) {
        auto [name, file] = split_table_arg(argument);
        tables.emplace_back(std::move(name), cwd / file);
    }
    const std::filesystem::path program = cwd / args.program;
    std::vector<RequestBudget::File> files{{program}};
    for (const auto& events : args.events) files.push_back({cwd / events});
    for (const auto& table : tables) files.push_back({table.second});
    RequestBudget budget;
    budget.check_sizes(files);

    plugins::VrlRequest request;
    request.program = budget.read_text(program);
    for (const auto& events : args.events) {
        const std::filesystem::path path = cwd / events;
        for (Json& event : read_events_text(budget.read_text(path), path.string())) {
            request.events.push_back(std::move(event));
        }
    }
    request.default_time = args.time;
    request.timezone = args.timezone;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        Result<std::vector<Json>> rows = read_enrichment_table(budget.read_text(tables[i].second));
        if (!rows) throw table_arg_error(args.tables[i], rows.error());
        std::vector<plugins::VrlRow> table;
        for (Json& row : *rows) table.push_back(row_of(std::move(row)));
        request.enrichment_tables.insert_or_assign(tables[i].first, std::move(table));
    }
    return request;
}

std::string vector_vrl_text(const plugins::VrlResponse& reply) {
    std::string out = output::visible_lines(reply.diagnostics_text);
    std::size_t errors = 0;
    for (const plugins::VrlResult& result : reply.results) {
        if (result.dropped) {
            out += "# dropped (abort)\n";
        } else if (result.output) {
            append_line(out, json::to_compact(*result.output));
        }
        if (result.error) {
            ++errors;
            append_line(out, "# error: " + *result.error);
        }
    }
    append_line(out, "# vector " + reply.vector_version + " (vrl " + reply.vrl_version +
                         "): " + std::to_string(reply.results.size()) + " event(s), " + std::to_string(errors) +
                         " error(s)");
    return out;
}

int vector_vrl_exit_code(const plugins::VrlResponse& reply) {
    if (!reply.compiled) return kExitProgramErrors;
    for (const plugins::VrlResult& result : reply.results) {
        if (result.error) return kExitProgramErrors;
    }
    return kExitSuccess;
}

int run_vector_vrl_command(const VectorVrlArgs& args, const Call& call) {
    const output::OutputContext& ctx = call.out();
    for (const std::string& argument : args.tables) split_table_arg(argument);
    const std::string version = tool_version(call, AgentKind::Vector, args.version);
    const plugins::VrlRequest request = build_vector_vrl_request(args, ctx.cwd);
    const std::string module = fetch_tool_module(call, AgentKind::Vector, version, "vrl");
    const std::filesystem::path compiled = prepare_compiled_module_folder(ctx.cache_dir);

    const auto* bytes = reinterpret_cast<const std::uint8_t*>(module.data());
    auto reply = plugins::run_vector_vrl_task(compiled, std::span<const std::uint8_t>(bytes, module.size()), request);
    if (!reply) throw std::move(reply).error();

    output::show(ctx, reply->to_json_value(), [&](const Json&) { return output::RawView{vector_vrl_text(*reply)}; });
    return vector_vrl_exit_code(*reply);
}

}  // namespace wm::commands
