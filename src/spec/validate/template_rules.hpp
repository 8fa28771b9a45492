#pragma once
// The template-use rules of layers. The Layer rules run check_template_uses
// between their instance rules and their tag rule; check_template, the
// Template kind's rules, is declared with the other kinds' entry points.

#include <map>
#include <string>
#include <string_view>

#include "kind_rules.hpp"

namespace wm::spec {

// The tags and alert labels of one use (or of the layer's use defaults), every
// finding at `path`: telegraf only, label-style keys with acceptable values,
// no reserved name, no key both a tag and an alert label.
void check_use_tags(bool telegraf, std::string_view file, std::string_view path,
                    const std::map<std::string, std::string>& tags,
                    const std::map<std::string, std::string>& alert_labels, Findings& findings);

// The layer's use defaults and each of its uses: name, template name, merged
// tags and labels, and the label keys and target-set uses among the
// parameter values.
void check_template_uses(std::string_view file, const Layer& layer, Findings& findings);

}  // namespace wm::spec
