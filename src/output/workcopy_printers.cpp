#include "wm/output/workcopy_printers.hpp"

#include <string>

#include "wm/core/json.hpp"
#include "wm/output/views.hpp"

namespace wm::output {

namespace {

std::string number_text(const Json& value, std::string_view key) {
    const Json* member = json::member(value, key);
    return member != nullptr ? json::to_compact(*member) : std::string("null");
}

std::string status_header(const Json& status) {
    std::string line = "base r" + number_text(status, "base_revision");
    if (const Json* change_set = json::object_member(status, "change_set")) {
        line += ", change set CS-" + number_text(*change_set, "number");
        if (auto state = json::string_member(*change_set, "state")) {
            line += " (" + std::string(*state) + " when last submitted)";
        }
    }
    return line;
}

std::string_view marker(std::string_view change) {
    if (change == "added") return "A";
    if (change == "deleted") return "D";
    return "M";
}

}  // namespace

void print_pull_result(const OutputContext& ctx, const Json& result) {
    show(ctx, result, [](const Json& r) {
        return TextView{{"r" + number_text(r, "revision") + ": " + number_text(r, "files") + " files in " +
                         std::string(json::string_member(r, "dir").value_or(""))}};
    });
}

void print_status(const OutputContext& ctx, const Json& status,
                  const std::function<std::size_t(std::string_view path)>& findings) {
    show(ctx, status, [&](const Json& s) {
        TextView view{{status_header(s)}};
        const Json* files = json::array_member(s, "files");
        if (files == nullptr || files->empty()) {
            view.lines.emplace_back("no changes");
            return view;
        }
        for (const Json& file : *files) {
            const std::string_view change = json::string_member(file, "change").value_or("");
            const std::string_view path = json::string_member(file, "path").value_or("");
            std::string line = std::string(marker(change)) + " " + std::string(path);
            if (change != "deleted") {
                if (const std::size_t count = findings(path); count > 0)
                    line += "  (" + std::to_string(count) + " syntax error(s))";
            }
            view.lines.push_back(std::move(line));
        }
        return view;
    });
}

}  // namespace wm::output
