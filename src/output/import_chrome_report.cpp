#include "wm/output/import_chrome_report.hpp"

#include "wm/core/json.hpp"
#include "wm/output/views.hpp"

namespace wm::output {

namespace {

TextView report_view(const Json& report) {
    TextView view;
    auto wrote = [&](const Json& owner) {
        if (auto file = json::string_member(owner, "file")) view.lines.push_back("wrote " + std::string(*file));
    };
    wrote(report);
    if (const Json* monitor = json::object_member(report, "monitor")) wrote(*monitor);
    if (const Json* dropped = json::member(report, "dropped_passwords");
        dropped != nullptr && dropped->is_number_unsigned() && dropped->get<std::uint64_t>() > 0) {
        view.lines.push_back("dropped " + std::to_string(dropped->get<std::uint64_t>()) +
                             " password value(s): use secret references");
    }
    if (const Json* warnings = json::array_member(report, "warnings")) {
        for (const Json& warning : *warnings)
            if (warning.is_string()) view.lines.push_back("warning: " + warning.get<std::string>());
    }
    return view;
}

}  // namespace

void print_import_chrome_report(const OutputContext& ctx, const Json& report) { show(ctx, report, report_view); }

}  // namespace wm::output
