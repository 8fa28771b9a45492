#pragma once
// Directives inside the options of template instances: small tables that
// stand for a parameter's value ({ param = "p", format = "..." }), the
// current item of the instance's forEach ({ each = true, format = "..." }),
// the component id of another instance ({ component = "key" }) or a list of
// tag keys ({ tagKeys = [...] }). Any other value is plain data, whose own
// elements may hold directives. The server expands them; here they are only
// recognised and checked against their template.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "wm/spec/bodies.hpp"

namespace wm::spec {

struct ParamValueDirective {
    std::string param;
    std::optional<std::string> format;  // a `format` that is no text counts as none

    bool operator==(const ParamValueDirective&) const = default;
};

struct EachItemDirective {
    std::optional<std::string> format;

    bool operator==(const EachItemDirective&) const = default;
};

struct ComponentDirective {
    std::string instance;  // an instance key of the same template

    bool operator==(const ComponentDirective&) const = default;
};

struct TagKeysDirective {
    std::vector<std::string> keys;  // the array's text elements, others skipped

    bool operator==(const TagKeysDirective&) const = default;
};

using ParamDirective = std::variant<ParamValueDirective, EachItemDirective, ComponentDirective, TagKeysDirective>;

// The directive the value is, or nothing. Tried in this order: param (keys
// param and format only, param a text), each (keys each and format only, each
// true), component (the one key, a text), tagKeys (the one key, an array).
std::optional<ParamDirective> read_param_directive(const Json& value);

// What check_instance_references looks at: the instance being walked within
// its template, and where its messages go.
struct InstanceReferenceContext {
    const Template& tmpl;
    std::string_view key;  // the instance key
    const TemplateInstance& instance;
    bool telegraf;  // the template's agent kind is telegraf
    std::vector<std::string>& messages;
};

// Walks `value` (arrays element by element, tables entry by entry in key
// order, never into a directive) and appends one message for each directive
// that cannot be resolved within the template, for example
// "inputs.ping: no parameter \"targets\"".
void check_instance_references(const Json& value, InstanceReferenceContext& context);

}  // namespace wm::spec
