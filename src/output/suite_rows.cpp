#include "wm/output/suite_rows.hpp"

#include "wm/core/json.hpp"
#include "wm/spec/test_records.hpp"

namespace wm::output {

std::vector<std::string> format_suite_notify_entries(const std::vector<spec::SuiteNotify>& entries) {
    const auto names = spec::EnumTraits<spec::SuiteNotifyKind>::names();
    std::vector<std::string> out;
    out.reserve(entries.size());
    for (const spec::SuiteNotify& entry : entries) {
        const auto index = static_cast<std::size_t>(entry.kind);
        std::string text(index < names.size() ? names[index] : std::string_view("webhook"));
        text += ':';
        text += entry.url;
        out.push_back(std::move(text));
    }
    return out;
}

std::vector<std::string> format_suite_matrix_entries(const std::map<std::string, std::vector<Json>>& matrix) {
    std::vector<std::string> out;
    out.reserve(matrix.size());
    for (const auto& [key, values] : matrix) {
        std::string text = key + "=[";
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) text += ',';
            text += values[i].is_string() ? values[i].get<std::string>() : json::to_compact(values[i]);
        }
        text += ']';
        out.push_back(std::move(text));
    }
    return out;
}

}  // namespace wm::output
