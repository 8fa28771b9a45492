#pragma once
// Declared parameters of tests and templates: the Param record, whether a value
// suits a parameter, and the conversion of a text (a host label's value, a
// command-line value) into a typed parameter value. Messages carry no context;
// callers add the parameter's name or the option.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "wm/core/json_fwd.hpp"
#include "wm/core/result.hpp"
#include "wm/spec/record_fwd.hpp"
#include "wm/spec/value_forms.hpp"

namespace wm::spec {

enum class ParamType { String, Integer, Number, Boolean, Duration, List, Table, Secret };

// "string", "integer", ... as written in documents and shown in messages.
std::string_view param_type_name(ParamType type);

template <>
struct EnumTraits<ParamType> {
    static std::span<const std::string_view> names();
};

struct Param {
    ParamType type = ParamType::String;
    bool required = false;
    std::optional<Json> default_value;  // key `default`
    std::vector<std::string> values;    // allowed values; empty allows any
    bool alert = false;
    std::optional<std::string> description;

    static const RecordDef<Param>& schema();
    bool operator==(const Param&) const;

    // Whether `value` suits the type (and, for string, duration and list, the
    // allowed values). Messages: "expected a {type}", "{} is not one of {}",
    // "expected a string element from {}".
    Result<void> check_value(const Json& value) const;
    // check_value, and list elements must be strings, numbers or booleans.
    Result<void> check_value_and_list_items(const Json& value) const;
    // The text as a value of the parameter's type, then check_value.
    Result<Json> value_from_label_text(std::string_view text) const;
};

// Name to default of every parameter that declares one, ordered by name.
ParamValues param_defaults(const std::map<std::string, Param>& params);

}  // namespace wm::spec
