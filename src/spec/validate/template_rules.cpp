// Template rules and the template-use rules of layers: parameters, instances
// with their forEach and directives, useTag, and alerts rendered into PromQL
// rules and parsed; on the layer side use names, template names, tags and
// alert labels, and the label keys and target-set uses of parameter values.

#include "template_rules.hpp"

#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "char_classes.hpp"
#include "wm/core/duration.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/segments.hpp"
#include "wm/core/selector.hpp"
#include "wm/promql/check.hpp"
#include "wm/spec/alert_rules.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/instance_keys.hpp"
#include "wm/spec/param_directives.hpp"
#include "wm/spec/targets_use.hpp"

namespace wm::spec {

namespace {

// The name and version a template's alerts are rendered for when checked.
constexpr std::string_view kCheckedTemplateName = "t";
constexpr std::string_view kCheckedTemplateVersion = "v";
// Each reference repeats the grouping labels and the window; a rule of a
// reasonable template stays far below this even from a file at its size limit.
constexpr std::size_t kMaxRenderedRuleBytes = 16 * 1024 * 1024;

constexpr std::size_t kMaxUseNameBytes = 63;
constexpr std::size_t kMaxParamNameBytes = 63;
constexpr std::size_t kMaxAlertNameBytes = 128;

using char_classes::is_ascii_digit;
using char_classes::is_ascii_letter;
bool is_lower_or_digit(char c) { return (c >= 'a' && c <= 'z') || is_ascii_digit(c); }

// An identifier not beginning with "__" ("_" alone is one).
bool is_label_style_key(std::string_view text) { return char_classes::is_plain_identifier(text) && !text.starts_with("__"); }

// The label names that rendered rules and the marker series use themselves.
bool is_reserved_tag(std::string_view text) {
    return text == "template_version" || text == "template" || text == "host";
}

bool is_usable_tag(std::string_view text) { return is_label_style_key(text) && !is_reserved_tag(text); }

// [a-z0-9][a-z0-9_-]*, ending in a letter or digit, at most 63 bytes.
bool is_use_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxUseNameBytes) return false;
    if (!is_lower_or_digit(name.front()) || !is_lower_or_digit(name.back())) return false;
    for (char c : name) {
        if (!is_lower_or_digit(c) && c != '_' && c != '-') return false;
    }
    return true;
}

// A first byte accepted by `first`, then ASCII letters, digits and '_'.
template <class First>
bool is_word_with_first(std::string_view name, std::size_t max_bytes, First first) {
    return !name.empty() && name.size() <= max_bytes && first(name.front()) && is_word_identifier(name);
}

bool is_param_name(std::string_view name) { return is_word_with_first(name, kMaxParamNameBytes, is_ascii_letter); }

bool is_alert_name(std::string_view name) {
    return is_word_with_first(name, kMaxAlertNameBytes, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// --- uses -------------------------------------------------------------------------

// The text of a value written { label = "<text>" }, else nothing.
const std::string* label_reference(const Json& value) {
    if (!value.is_object() || value.size() != 1) return nullptr;
    auto label = value.find("label");
    if (label == value.end() || !label->is_string()) return nullptr;
    return &label->get_ref<const std::string&>();
}

void check_with_entry(std::string_view file, std::string_view path, const std::string& param, const Json& value,
                      Findings& findings) {
    auto bad_label_key = [&](const std::string& key) {
        if (check_label_key(key)) return;
        add_finding(findings, file, "spec.invalid_label", "with." + param + ": invalid label key " + quoted(key),
                    path);
    };
    if (const std::string* key = label_reference(value)) bad_label_key(*key);
    auto use = read_targets_use(value);
    if (!use) return;
    if (!*use) {
        add_finding(findings, file, "targets.ref", "with." + param + ": " + (*use).error().message(), path);
        return;
    }
    for (const WhereCondition& condition : (*use)->where) {
        if (condition.is_label) bad_label_key(condition.value);
    }
}

// --- templates -------------------------------------------------------------------

struct TemplateCheck {
    std::string_view file;
    const Template& tmpl;
    Findings& findings;
    bool telegraf;

    void add(std::string_view code, std::string message, std::string_view path) const {
        add_finding(findings, file, code, std::move(message), path);
    }
};

void check_params(const TemplateCheck& check) {
    std::set<std::string> marker_fields = {"applied"};
    for (const auto& [name, param] : check.tmpl.params) {
        const std::string path = "spec.params." + name;
        if (!is_param_name(name)) {
            check.add("template.param_name", "parameter name " + quoted(name) + " must match [A-Za-z][A-Za-z0-9_]*",
                      path);
        }
        if (param.default_value) {
            if (auto checked = param.check_value(*param.default_value); !checked) {
                check.add("template.param_default", "default of " + name + ": " + checked.error(), path);
            }
            if (param.required) {
                check.add("template.param_default", "parameter " + name + " is required and has a default", path);
            }
        }
        if (!param.values.empty() && param.type != ParamType::String) {
            check.add("template.param_values", "values are for string parameters (" + name + ")", path);
        }
        if (!param.alert) continue;
        if (param.type != ParamType::Integer && param.type != ParamType::Number) {
            check.add("template.alert_param", "alert parameter " + name + " must be an integer or number", path);
        }
        if (!check.telegraf) check.add("template.alerts_telegraf", "alert parameters are for telegraf templates", path);
        if (!marker_fields.insert(marker_field_name(name)).second) {
            check.add("template.alert_param", "alert parameter " + name + " repeats or reserves a marker field", path);
        }
    }
}

void check_for_each(const TemplateCheck& check, const std::string& key, const ForEach& for_each,
                    std::string_view path) {
    auto param = check.tmpl.params.find(for_each.param);
    if (param == check.tmpl.params.end()) {
        check.add("template.unknown_param", key + ": forEach names no parameter " + quoted(for_each.param), path);
    } else if (param->second.type != ParamType::List) {
        check.add("template.for_each", key + ": forEach parameter " + for_each.param + " is not a list", path);
    }
    if (!for_each.tag) return;
    const std::string& tag = *for_each.tag;
    if (!check.telegraf) check.add("template.tags_telegraf", "forEach tags are for telegraf templates", path);
    if (!is_usable_tag(tag) || tag == check.tmpl.use_tag) {
        check.add("template.tag", key + ": invalid or reserved forEach tag " + quoted(tag), path);
    }
}

void check_instances(const TemplateCheck& check) {
    const AgentKind kind = check.tmpl.agent_kind;
    const bool named_components = kind == AgentKind::Vector || kind == AgentKind::Logstash;
    std::set<std::pair<std::string, std::string>> tagged_for_each;
    for (const auto& [key, instance] : check.tmpl.instances) {
        const std::string path = "spec.instances." + quoted(key);
        if (auto problem = check_instance_key(kind, key)) {
            check.add("spec.instance_key", std::move(*problem), path);
            continue;
        }
        const auto segments = split_into_segments(key, '.');
        if (segments.front() == "settings") check.add("template.settings", "templates hold no settings instances", path);
        if (named_components && segments.size() != 3) {
            check.add("template.vector_name",
                      key + ": " + std::string(agent_kind_name(kind)) +
                          " template instances are named (<section>.<type>.<name>), the name joins the component id",
                      path);
        }
        if (segments.size() == 3 && (segments[2] == "marker" || segments[2].starts_with("marker-"))) {
            check.add("template.reserved_name", key + ": instance names marker and marker-\u2026 are reserved", path);
        }
        if (instance.for_each) {
            check_for_each(check, key, *instance.for_each, path);
            if (instance.for_each->tag) tagged_for_each.emplace(instance.for_each->param, *instance.for_each->tag);
        }
        std::vector<std::string> messages;
        InstanceReferenceContext context{check.tmpl, key, instance, check.telegraf, messages};
        check_instance_references(instance.options, context);
        for (std::string& message : messages) check.add("template.reference", std::move(message), path);
    }
    if (tagged_for_each.size() > 1) {
        check.add("template.for_each", "every tagged forEach of a template names the same parameter and tag",
                  "spec.instances");
    }
}

void check_use_tag(const TemplateCheck& check) {
    if (!check.tmpl.use_tag) return;
    const std::string& use_tag = *check.tmpl.use_tag;
    if (!check.telegraf) check.add("template.tags_telegraf", "useTag is for telegraf templates", "spec.useTag");
    if (!is_usable_tag(use_tag)) check.add("template.tag", "invalid or reserved useTag " + quoted(use_tag), "spec.useTag");
}

void check_alert(const TemplateCheck& check, const std::string& name, const Alert& alert) {
    const std::string path = "spec.alerts." + name;
    if (!is_alert_name(name)) {
        check.add("template.alert_name", "alert name " + quoted(name) + " must match [A-Z][A-Za-z0-9_]*", path);
    }
    if (alert.expr.has_value() == alert.absent.has_value()) {
        check.add("template.alert", "alert " + name + " has either expr or absent", path);
        return;
    }
    if (!parse_duration(alert.window)) {
        check.add("spec.invalid_duration", "alert " + name + ": invalid window " + quoted(alert.window),
                  path + ".window");
    }
    if (!parse_duration(alert.for_)) {
        check.add("spec.invalid_duration", "alert " + name + ": invalid for " + quoted(alert.for_), path + ".for");
    }
    for (const auto& [label, _] : alert.labels) {
        if (!is_label_style_key(label)) {
            check.add("template.alert_label", "alert " + name + ": invalid label " + quoted(label), path);
        }
    }
    if (alert.expr) {
        for (std::string_view ref : find_param_refs(*alert.expr)) {
            auto param = check.tmpl.params.find(std::string(ref));
            if (param == check.tmpl.params.end() || !param->second.alert) {
                check.add("template.alert_param", "alert " + name + ": $param." + std::string(ref) +
                                                      " is no alert parameter", path);
            }
        }
    }
    auto rule = render_alert_rule_within(kCheckedTemplateName, kCheckedTemplateVersion, check.tmpl, alert,
                                         kMaxRenderedRuleBytes);
    if (!rule) {
        check.add("template.promql",
                  "alert " + name + ": its rule would be longer than " + std::to_string(kMaxRenderedRuleBytes) +
                      " bytes",
                  path);
    } else if (auto error = promql::check_promql(*rule)) {
        check.add("template.promql", "alert " + name + ": " + *error, path);
    }
}

void check_alerts(const TemplateCheck& check) {
    if (check.tmpl.alerts.empty()) return;
    if (!check.telegraf) {
        check.add("template.alerts_telegraf", "alerts are for telegraf templates", "spec.alerts");
        return;
    }
    if (!check.tmpl.use_tag) {
        check.add("template.use_tag", "a template with alerts sets useTag: its alerts tell the uses apart by it",
                  "spec.useTag");
        return;
    }
    for (const auto& [name, alert] : check.tmpl.alerts) check_alert(check, name, alert);
}

}  // namespace

void check_use_tags(bool telegraf, std::string_view file, std::string_view path,
                    const std::map<std::string, std::string>& tags,
                    const std::map<std::string, std::string>& alert_labels, Findings& findings) {
    if (!telegraf && (!tags.empty() || !alert_labels.empty())) {
        add_finding(findings, file, "template.tags_telegraf", "tags and alertLabels of uses are for telegraf layers",
                    path);
    }
    for (const auto* table : {&tags, &alert_labels}) {
        for (const auto& [key, value] : *table) {
            if (!is_label_style_key(key) || !is_valid_label_value(value)) {
                add_finding(findings, file, "spec.invalid_tag", "invalid tag or label " + quoted(key), path);
            }
        }
    }
    for (const auto* table : {&tags, &alert_labels}) {
        for (const auto& [key, _] : *table) {
            if (is_reserved_tag(key)) add_finding(findings, file, "template.tag", "tag " + quoted(key) + " is reserved", path);
        }
    }
    for (const auto& [key, _] : tags) {
        if (alert_labels.contains(key)) {
            add_finding(findings, file, "template.tag", quoted(key) + " is both a tag and an alert label", path);
            return;
        }
    }
}

void check_template_uses(std::string_view file, const Layer& layer, Findings& findings) {
    const bool telegraf = layer.agent_kind == AgentKind::Telegraf;
    check_use_tags(telegraf, file, "spec.useDefaults", layer.use_defaults.tags, layer.use_defaults.alert_labels,
                   findings);
    for (const auto& [name, use] : layer.uses) {
        const std::string path = "spec.uses." + name;
        if (!is_use_name(name)) {
            add_finding(findings, file, "template.use_name",
                        "use name " + quoted(name) + " must match [a-z0-9][a-z0-9_-]*, at most 63 characters", path);
        }
        if (!is_valid_object_name(SpecKind::Template, use.template_)) {
            add_finding(findings, file, "spec.invalid_name", "invalid template name " + quoted(use.template_), path);
        }
        check_use_tags(telegraf, file, path, merge_use_tags(use, layer.use_defaults),
                       merge_use_alert_labels(use, layer.use_defaults), findings);
        for (const auto& [param, value] : use.with) check_with_entry(file, path, param, value, findings);
    }
}

void check_template(std::string_view file, const Template& tmpl, Findings& findings) {
    const TemplateCheck check{file, tmpl, findings, tmpl.agent_kind == AgentKind::Telegraf};
    check_params(check);
    if (tmpl.instances.empty()) {
        check.add("template.no_instances", "a template needs at least one instance", "spec.instances");
    }
    check_instances(check);
    check_use_tag(check);
    check_alerts(check);
}

}  // namespace wm::spec
