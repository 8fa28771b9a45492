#pragma once
// What a printer writes to standard output, in table mode or JSON mode.

#include <functional>
#include <memory>
#include <string>

#include "wm/output/io.hpp"
#include "wm/output/output_context.hpp"

namespace wm::output {

inline std::string printed(const std::function<void(const OutputContext&)>& print, bool json_mode = false) {
    OutputContext ctx;
    auto out = std::make_unique<StringWriter>();
    StringWriter* text = out.get();
    ctx.stdout_writer = std::move(out);
    ctx.stderr_writer = std::make_unique<StringWriter>();
    ctx.json = json_mode;
    print(ctx);
    return text->text;
}

}  // namespace wm::output
