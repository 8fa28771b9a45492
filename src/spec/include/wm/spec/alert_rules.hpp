#pragma once
// Template alerts as PromQL rules. Every applied use of a template leaves
// marker series: wendlemarch_use_applied and one wendlemarch_use_<field> per
// alert parameter (holding the use's value), labelled template and
// template_version plus the use's grouping labels. An alert is rendered into a
// rule that joins its expression with these series, so that it fires per use
// and each $param.<name> reads that use's value.
//
//     std::string rule = render_alert_rule("cpu-basic", "3", tmpl, tmpl.alerts.at("High"));
//     if (auto error = wm::promql::check_promql(rule)) report(*error);

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/spec/bodies.hpp"

namespace wm::spec {

// The longest leading run of ASCII letters, digits and '_' (possibly empty).
std::string_view leading_identifier(std::string_view text);

// The marker field of a parameter: its name in snake case; every ASCII
// capital becomes '_' and its small letter, the first character without the
// '_' (diskWarn -> disk_warn, CPUWarn -> c_p_u_warn).
std::string marker_field_name(std::string_view name);

// The names after each "$param." in `text`, in text order, once per
// occurrence; an occurrence followed by no identifier character gives "".
std::vector<std::string_view> find_param_refs(std::string_view text);

// A PromQL double-quoted string literal of `text`: backslash and double quote
// escaped with a backslash.
std::string promql_quote(std::string_view text);

// The rule of `alert` for a use of the template `name` at `version`, grouped
// by host, the template's useTag and the tag of its first tagged forEach.
// The alert has exactly one of `expr` and `absent` (with neither, `expr` is
// taken as empty). `window` is inserted as written.
std::string render_alert_rule(std::string_view name, std::string_view version, const Template& tmpl,
                              const Alert& alert);

// The same rule, or nothing when it, or the expression with its window and
// then its references filled in, would be longer than `max_bytes`; nothing
// that long is built. Each reference repeats the grouping labels and the
// window, so long labels times many references could ask for gigabytes.
std::optional<std::string> render_alert_rule_within(std::string_view name, std::string_view version,
                                                    const Template& tmpl, const Alert& alert, std::size_t max_bytes);

}  // namespace wm::spec
