#include "wm/api/operations.hpp"

#include <cstdio>

#include "wm/api/json_calls.hpp"
#include "wm/core/error.hpp"
#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"

namespace wm::api {

namespace {

bool is_final(const Json& record) {
    auto state = json::string_member(record, "state");
    return state && (*state == "succeeded" || *state == "failed");
}

}  // namespace

std::string operation_progress_line(const Json& record) {
    std::string line(json::string_member(record, "kind").value_or("operation"));
    line += ' ';
    line += json::string_member(record, "state").value_or("");
    const Json* progress = json::member(record, "progress");
    if (progress != nullptr && progress->is_number()) {
        // %.0f rounds the exact binary value, ties to even: 0.5 -> 50, 0.125 -> 12.
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.0f", progress->get<double>() * 100.0);
        line += ": ";
        line += buffer;
        line += '%';
    }
    return line;
}

Json wait_for_operation(const OperationWait& wait, const Json& answer) {
    auto id = json::string_member(answer, "id");
    // An empty id would poll the collection, which never reaches an end state.
    if (!id || id->empty()) throw Error("no operation id in " + json::to_compact(answer));
    const std::string path = "/api/v1/operations/" + encode_path_segment(*id);

    Json current = answer;
    std::string last_line;
    while (!is_final(current)) {
        std::string line = operation_progress_line(current);
        if (line != last_line) {
            if (wait.eprintln) {
                try {
                    wait.eprintln(line);
                } catch (...) {
                    // Progress output is best effort.
                }
            }
            last_line = std::move(line);
        }
        if (!wait.interrupt.sleep_for(wait.poll_interval)) throw Error("interrupted");
        // A poll answer that is not JSON (a proxy's page, a cut body) or not
        // an object has no state and would be polled forever.
        current = api_get_json(wait.client, path, wait.interrupt, TextAnswer::Refuse);
        if (!current.is_object()) throw Error("the server's answer for operation " + quoted(*id) + " is not a JSON object");
    }
    return current;
}

Json resolve_host_agent(ApiClient& client, std::string_view host, std::optional<AgentKind> kind,
                        Interrupt& interrupt) {
    Json answer = api_get_json(client, "/api/v1/hosts/" + encode_path_segment(host), interrupt);
    std::vector<const Json*> candidates;
    if (const Json* agents = json::array_member(answer, "agents")) {
        for (const Json& agent : *agents) {
            if (kind) {
                auto agent_kind = json::string_member(agent, "kind");
                if (!agent_kind || *agent_kind != agent_kind_name(*kind)) continue;
            }
            candidates.push_back(&agent);
        }
    }
    const std::string host_text(host);
    if (candidates.size() == 1) return *candidates.front();
    if (candidates.empty()) {
        if (!kind) throw Error("host " + host_text + " has no agents");
        throw Error("host " + host_text + " has no " + std::string(agent_kind_name(*kind)) + " agent");
    }
    if (!kind) throw Error::usage("host " + host_text + " has several agents; give --kind");
    throw Error("host " + host_text + " has several " + std::string(agent_kind_name(*kind)) + " agents");
}

}  // namespace wm::api
