#include "run_checks.hpp"

#include <string>

#include "char_classes.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/core/utf8.hpp"
#include "wm/spec/diagnostic.hpp"

namespace wm::spec {

namespace {

using char_classes::is_ascii_digit;
using char_classes::is_ascii_letter;

bool is_scalar_value(const Json& value) { return value.is_boolean() || value.is_number() || value.is_string(); }

}  // namespace

bool is_test_name_pattern(std::string_view text) {
    if (text.empty() || text.size() > 253) return false;
    for (char c : text) {
        bool allowed = (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '.' || c == '-' || c == '*';
        if (!allowed) return false;
    }
    return true;
}

bool is_identifier(std::string_view text) {
    if (text.empty() || text.size() > 63) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool allowed = is_ascii_letter(c) || c == '_' || c == '$' || (i > 0 && is_ascii_digit(c));
        if (!allowed) return false;
    }
    return true;
}

bool is_param_value(const Json& value) {
    if (is_scalar_value(value)) return true;
    if (!value.is_array()) return false;
    for (const Json& element : value) {
        if (!is_scalar_value(element)) return false;
    }
    return true;
}

bool is_printable_name(std::string_view text) {
    if (unicode::trim(text).empty()) return false;
    std::size_t count = 0;
    bool printable = true;
    utf8::for_each(text, [&](char32_t c, std::size_t, std::size_t) {
        ++count;
        if (unicode::is_control(c)) printable = false;
    });
    return printable && count <= 128;
}

void check_environment_and_params(std::string_view kind, std::string_view file,
                                  const std::optional<std::string>& environment,
                                  const std::map<std::string, Json>& params, Findings& findings) {
    std::string kind_word(kind);
    if (environment && !is_valid_object_name(SpecKind::Environment, *environment)) {
        add_finding(findings, file, kind_word + ".environment", quoted(*environment) + " is not an environment name",
                    "spec.environment");
    }
    for (const auto& [name, value] : params) {
        if (!is_param_value(value)) {
            add_finding(findings, file, kind_word + ".params",
                        "params." + name + ": a value is a string, number, boolean or list of them",
                        "spec.params." + name);
        }
    }
}

}  // namespace wm::spec
