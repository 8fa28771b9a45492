#include "wm/spec/param_coercion.hpp"

#include "wm/spec/test_records.hpp"

namespace wm::spec {

namespace {

ParamCoercion coercion_error(std::string_view name, const std::string& reason) {
    ParamCoercion answer;
    answer.kind = ParamCoercion::Kind::Error;
    answer.message = "parameter " + std::string(name) + ": " + reason;
    return answer;
}

}  // namespace

ParamCoercion coerce_param_value(const Test& test, std::string_view name, const Json& given) {
    ParamCoercion answer;
    if (test.secrets.find(std::string(name)) != test.secrets.end()) {
        answer.kind = ParamCoercion::Kind::Secret;
        return answer;
    }
    auto declared = test.params.find(std::string(name));
    if (declared == test.params.end()) {
        answer.kind = ParamCoercion::Kind::Undeclared;
        return answer;
    }
    const Param& param = declared->second;
    Json value;
    if (given.is_string()) {
        auto typed = param.value_from_label_text(given.get_ref<const std::string&>());
        if (!typed) return coercion_error(name, typed.error());
        value = std::move(*typed);
    } else {
        value = given;
    }
    auto checked = param.check_value_and_list_items(value);
    if (!checked) return coercion_error(name, checked.error());
    answer.kind = ParamCoercion::Kind::Value;
    answer.value = std::move(value);
    return answer;
}

}  // namespace wm::spec
