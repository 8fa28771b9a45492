#include "wm/output/output_context.hpp"

#include "wm/core/json.hpp"

namespace wm::output {

void OutputContext::println(std::string_view text) const {
    stdout_writer->write_all(text);
    stdout_writer->write_all("\n");
}

void OutputContext::write_str(std::string_view text) const { stdout_writer->write_all(text); }

void OutputContext::eprintln(std::string_view text) const noexcept {
    try {
        stderr_writer->write_all(text);
    } catch (...) {
    }
    try {
        stderr_writer->write_all("\n");
    } catch (...) {
    }
}

void OutputContext::print_json(const Json& value) const {
    std::string text = json::to_pretty(value);
    text += '\n';
    stdout_writer->write_all(text);
}

}  // namespace wm::output
