#include "wm/spec/params.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "wm/core/duration.hpp"
#include "wm/core/json.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

namespace {

constexpr std::array<std::string_view, 8> kParamTypeNames = {"string", "integer", "number", "boolean",
                                                             "duration", "list",   "table",  "secret"};

std::string joined(const std::vector<std::string>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ", ";
        out += values[i];
    }
    return out;
}

bool contains(const std::vector<std::string>& values, const std::string& v) {
    for (const auto& x : values)
        if (x == v) return true;
    return false;
}

bool type_accepts(ParamType type, const Json& v) {
    switch (type) {
        case ParamType::String: return v.is_string();
        case ParamType::Integer: return v.is_number_integer() || v.is_number_unsigned();
        case ParamType::Number: return v.is_number();
        case ParamType::Boolean: return v.is_boolean();
        case ParamType::Duration: return v.is_string() && parse_duration(v.get_ref<const std::string&>()).ok();
        case ParamType::List: return v.is_array();
        case ParamType::Table: return v.is_object() && !v.contains("secretRef");
        case ParamType::Secret: {
            if (!v.is_object()) return false;
            auto it = v.find("secretRef");
            return it != v.end() && it->is_string();
        }
    }
    return false;
}

bool is_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// [+-]? digits, in the signed 64-bit range.
std::optional<Json> integer_from_text(std::string_view t) {
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (!is_digits(t)) return std::nullopt;
    std::uint64_t magnitude = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), magnitude);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
    if (negative) {
        if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
        if (magnitude == 0) return Json(std::uint64_t{0});
        return Json(static_cast<std::int64_t>(0 - magnitude));
    }
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return Json(magnitude);
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Decimal floating point: sign, digits with an optional point (".5" and "5."
// too), optional exponent. The spellings of infinity and NaN are refused, as
// is any value that does not stay finite.
std::optional<Json> number_from_text(std::string_view t) {
    std::string_view body = t;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    if (ascii_iequals(body, "inf") || ascii_iequals(body, "infinity") || ascii_iequals(body, "nan"))
        return std::nullopt;
    std::size_t i = 0;
    std::size_t int_digits = 0, frac_digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++int_digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++frac_digits;
    }
    if (int_digits + frac_digits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;
    std::string_view num = t[0] == '+' ? t.substr(1) : t;
    double d = 0;
    auto res = std::from_chars(num.data(), num.data() + num.size(), d);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is infinite and refused.
        bool has_neg_exp = false;
        auto e = num.find_first_of("eE");
        if (e != std::string_view::npos && e + 1 < num.size() && num[e + 1] == '-') has_neg_exp = true;
        if (!has_neg_exp) return std::nullopt;
        d = num[0] == '-' ? -0.0 : 0.0;
    } else if (res.ec != std::errc() || res.ptr != num.data() + num.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(d)) return std::nullopt;
    return Json(d);
}

}  // namespace

std::string_view param_type_name(ParamType type) { return kParamTypeNames[static_cast<std::size_t>(type)]; }

std::span<const std::string_view> EnumTraits<ParamType>::names() { return kParamTypeNames; }

const RecordDef<Param>& Param::schema() {
    static const RecordDef<Param> def{"Param",
                                      {
                                          spec::required("type", &Param::type),
                                          defaulted("required", &Param::required, false),
                                          optional("default", &Param::default_value),
                                          defaulted("values", &Param::values),
                                          defaulted("alert", &Param::alert, false),
                                          optional("description", &Param::description),
                                      }};
    return def;
}

bool Param::operator==(const Param&) const = default;

Result<void> Param::check_value(const Json& value) const {
    if (!type_accepts(type, value)) return fail("expected a " + std::string(param_type_name(type)));
    if (values.empty()) return {};
    switch (type) {
        case ParamType::String:
        case ParamType::Duration: {
            const auto& s = value.get_ref<const std::string&>();
            if (!contains(values, s)) return fail(quoted(s) + " is not one of " + joined(values));
            return {};
        }
        case ParamType::List:
            for (const Json& element : value) {
                if (!element.is_string()) return fail("expected a string element from " + joined(values));
                const auto& s = element.get_ref<const std::string&>();
                if (!contains(values, s)) return fail(quoted(s) + " is not one of " + joined(values));
            }
            return {};
        default: return {};
    }
}

Result<void> Param::check_value_and_list_items(const Json& value) const {
    auto checked = check_value(value);
    if (!checked) return checked;
    if (type == ParamType::List) {
        for (const Json& element : value) {
            if (!element.is_boolean() && !element.is_number() && !element.is_string())
                return fail("list elements must be strings, numbers or booleans");
        }
    }
    return {};
}

Result<Json> Param::value_from_label_text(std::string_view text) const {
    std::string_view trimmed = unicode::trim(text);
    Json value;
    switch (type) {
        case ParamType::String:
        case ParamType::Duration: value = std::string(text); break;
        case ParamType::Integer: {
            auto n = integer_from_text(trimmed);
            if (!n) return fail(quoted(text) + " is not an integer");
            value = std::move(*n);
            break;
        }
        case ParamType::Number: {
            auto n = number_from_text(trimmed);
            if (!n) return fail(quoted(text) + " is not a number");
            value = std::move(*n);
            break;
        }
        case ParamType::Boolean:
            if (trimmed == "true") {
                value = true;
            } else if (trimmed == "false") {
                value = false;
            } else {
                return fail(quoted(text) + " is not true or false");
            }
            break;
        case ParamType::List:
            if (!trimmed.empty() && trimmed[0] == '[') {
                auto parsed = json::parse(trimmed);
                if (!parsed || !parsed->is_array()) return fail(quoted(text) + " is not a valid JSON array");
                value = std::move(*parsed);
            } else {
                value = Json::array();
                std::size_t start = 0;
                while (start <= trimmed.size()) {
                    auto comma = trimmed.find(',', start);
                    auto piece = unicode::trim(trimmed.substr(start, comma == std::string_view::npos
                                                                          ? std::string_view::npos
                                                                          : comma - start));
                    if (!piece.empty()) value.push_back(std::string(piece));
                    if (comma == std::string_view::npos) break;
                    start = comma + 1;
                }
            }
            break;
        case ParamType::Table:
        case ParamType::Secret:
            return fail("a " + std::string(param_type_name(type)) + " parameter cannot come from a label");
    }
    auto checked = check_value(value);
    if (!checked) return fail(checked.error());
    return value;
}

ParamValues param_defaults(const std::map<std::string, Param>& params) {
    ParamValues out;
    for (const auto& [name, param] : params)
        if (param.default_value) out.emplace(name, *param.default_value);
    return out;
}

}  // namespace wm::spec
