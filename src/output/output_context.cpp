#include "wm/output/output_context.hpp"

#include "wm/output/views.hpp"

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

void OutputContext::print_json(const Json& value) const { stdout_writer->write_all(json_text(value)); }

}  // namespace wm::output
