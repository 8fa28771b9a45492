#pragma once
// A value given for one parameter of a Test (a --param NAME=VALUE text, or a
// value read from JSON) turned into the type the Test declares for it.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "wm/core/json_fwd.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

struct Test;

struct ParamCoercion {
    enum class Kind {
        Value,       // `value` holds the typed value
        Undeclared,  // the Test declares no parameter of that name
        Secret,      // the name is one of the Test's secrets
        Error,       // `message`: "parameter {name}: {reason}"
    };
    Kind kind = Kind::Undeclared;
    Json value;
    std::string message;

    bool operator==(const ParamCoercion&) const = default;
};

// A secret name answers Secret before the parameters are looked at. A string
// is read as a value of the parameter's type (so "42" becomes 42 for an
// integer parameter); any other value must already fit the type. Either way
// the value must be one of the declared values, and a list's elements must be
// strings, numbers or booleans.
ParamCoercion coerce_param_value(const Test& test, std::string_view name, const Json& given);

}  // namespace wm::spec
