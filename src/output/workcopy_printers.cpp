#include "wm/output/workcopy_printers.hpp"

#include <string>
#include <vector>

#include "reply_access.hpp"
#include "wm/core/json.hpp"
#include "wm/output/table.hpp"
#include "wm/output/views.hpp"
#include "wm/output/visible_text.hpp"

namespace wm::output {

namespace {

using detail::compact_member;

std::string status_header(const Json& status) {
    std::string line = "base r" + compact_member(status, "base_revision");
    if (const Json* change_set = json::object_member(status, "change_set")) {
        line += ", change set CS-" + compact_member(*change_set, "number");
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
        return TextView{{"r" + compact_member(r, "revision") + ": " + compact_member(r, "files") + " files in " +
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

void print_import_report(const OutputContext& ctx, const Json& report) {
    show(ctx, report, [](const Json& r) {
        TextView view;
        const Json* items = json::array_member(r, "items");
        if (items == nullptr) return view;
        auto strings = [](const Json& item, std::string_view key) {
            std::vector<std::string> out;
            if (const Json* list = json::array_member(item, key)) {
                for (const Json& element : *list)
                    if (element.is_string()) out.push_back(element.get<std::string>());
            }
            return out;
        };
        for (const Json& item : *items) {
            const std::size_t instances = strings(item, "instances").size();
            view.lines.push_back(std::string(json::string_member(item, "source").value_or("")) + " \u2192 " +
                                 std::string(json::string_member(item, "path").value_or("")) + " (" +
                                 std::to_string(instances) + " instance(s))");
            for (const std::string& file : strings(item, "files")) view.lines.push_back("  + " + file);
            for (const std::string& warning : strings(item, "warnings")) view.lines.push_back("  warning: " + warning);
        }
        return view;
    });
}

void print_file_text(const OutputContext& ctx, std::string_view text) {
    ctx.write_str(file_text_for_stdout(ctx, text));
}

void print_rebase_result(const OutputContext& ctx, const Json& result) {
    show(ctx, result, [](const Json& r) {
        if (json::member(r, "from") == nullptr)
            return RawView{"already at the latest revision r" + compact_member(r, "revision") + "\n"};
        const Json* changed = json::array_member(r, "changed");
        RawView view{format_field_lines({{"rebased", "r" + compact_member(r, "from") + " \u2192 r" + compact_member(r, "revision")},
                                         {"files updated", std::to_string(changed != nullptr ? changed->size() : 0)}})};
        if (const Json* conflicts = json::array_member(r, "conflicts")) {
            for (const Json& path : *conflicts) {
                if (path.is_string()) view.text += "conflict: " + visible_text(path.get_ref<const std::string&>()) + "\n";
            }
        }
        return view;
    });
}

}  // namespace wm::output
