#pragma once
// The report of `test import-chrome`: the files it wrote, the password values
// it left out and the warnings of the conversion.

#include "wm/core/json_fwd.hpp"
#include "wm/output/output_context.hpp"

namespace wm::output {

// `report` holds "file", "monitor" (null or an object with "file"),
// "dropped_passwords" and "warnings". Under --output json it is printed
// unchanged; otherwise one "wrote {file}" line per written file, the Test's
// first, then "dropped {n} password value(s): use secret references" when
// values were dropped, then one "warning: {text}" line per warning. Recording
// text in the warnings is shown through visible_text.
void print_import_chrome_report(const OutputContext& ctx, const Json& report);

}  // namespace wm::output
