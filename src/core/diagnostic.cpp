#include "wm/core/diagnostic.hpp"

#include <array>
#include <set>

#include "wm/core/json.hpp"

namespace wm {

namespace {

constexpr std::array<std::string_view, 4> kLevelNames = {"syntax", "spec", "schema", "sandbox"};
constexpr std::array<std::string_view, 3> kSeverityNames = {"error", "warning", "info"};
constexpr std::array<std::string_view, 12> kFieldNames = {
    "level", "severity", "code", "message", "file", "path", "line", "host", "agent_kind", "agent_version",
    "artifact_hash", "secret"};

// Failures inside the reader; turned into a Result at the edge.
struct ReadProblem {
    std::string message;
};

std::string invalid_type(const Json& value, std::string_view expected) {
    return "invalid type: " + json::unexpected_text(value) + ", expected " + std::string(expected);
}

template <std::size_t N>
std::size_t read_variant(const Json& value, const std::array<std::string_view, N>& names) {
    auto from_name = [&](const std::string& name) -> std::size_t {
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == name) return i;
        }
        std::string expected;
        for (std::size_t i = 0; i < N; ++i) {
            if (i > 0) expected += ", ";
            expected += "`" + std::string(names[i]) + "`";
        }
        throw ReadProblem{"unknown variant `" + name + "`, expected one of " + expected};
    };
    if (value.is_string()) return from_name(value.get_ref<const std::string&>());
    if (value.is_object()) {
        if (value.size() != 1) throw ReadProblem{"invalid value: map, expected map with a single key"};
        auto it = value.begin();
        std::size_t index = from_name(it.key());
        if (!it.value().is_null()) throw ReadProblem{invalid_type(it.value(), "unit variant")};
        return index;
    }
    throw ReadProblem{invalid_type(value, "string or map")};
}

std::string read_text(const Json& value) {
    if (!value.is_string()) throw ReadProblem{invalid_type(value, "a string")};
    return value.get<std::string>();
}

std::optional<std::string> read_optional_text(const Json& value) {
    if (value.is_null()) return std::nullopt;
    return read_text(value);
}

std::optional<std::uint32_t> read_line(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        if (n > 4294967295ULL) throw ReadProblem{"invalid value: integer `" + std::to_string(n) + "`, expected u32"};
        return static_cast<std::uint32_t>(n);
    }
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        if (n < 0 || n > 4294967295LL) {
            throw ReadProblem{"invalid value: integer `" + std::to_string(n) + "`, expected u32"};
        }
        return static_cast<std::uint32_t>(n);
    }
    throw ReadProblem{invalid_type(value, "u32")};
}

void read_field(Diagnostic& d, std::size_t index, const Json& value) {
    switch (index) {
        case 0: d.level = static_cast<Level>(read_variant(value, kLevelNames)); break;
        case 1: d.severity = static_cast<Severity>(read_variant(value, kSeverityNames)); break;
        case 2: d.code = read_text(value); break;
        case 3: d.message = read_text(value); break;
        case 4: d.file = read_optional_text(value); break;
        case 5: d.path = read_optional_text(value); break;
        case 6: d.line = read_line(value); break;
        case 7: d.host = read_optional_text(value); break;
        case 8: d.agent_kind = read_optional_text(value); break;
        case 9: d.agent_version = read_optional_text(value); break;
        case 10: d.artifact_hash = read_optional_text(value); break;
        case 11: d.secret = read_optional_text(value); break;
        default: break;
    }
}

Diagnostic read_value(const Json& value) {
    Diagnostic d;
    if (value.is_object()) {
        std::array<bool, 12> seen{};
        for (auto it = value.begin(); it != value.end(); ++it) {
            for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
                if (kFieldNames[i] == it.key()) {
                    read_field(d, i, it.value());
                    seen[i] = true;
                }
            }
        }
        for (std::size_t i = 0; i < 4; ++i) {
            if (!seen[i]) throw ReadProblem{"missing field `" + std::string(kFieldNames[i]) + "`"};
        }
        return d;
    }
    if (value.is_array()) {
        std::size_t n = value.size();
        if (n < 4) {
            throw ReadProblem{"invalid length " + std::to_string(n) + ", expected struct Diagnostic with 12 elements"};
        }
        if (n > 12) throw ReadProblem{"invalid length " + std::to_string(n) + ", expected fewer elements in array"};
        for (std::size_t i = 0; i < n; ++i) read_field(d, i, value[i]);
        return d;
    }
    throw ReadProblem{invalid_type(value, "struct Diagnostic")};
}

}  // namespace

std::string_view level_name(Level level) { return kLevelNames[static_cast<std::size_t>(level)]; }
std::string_view severity_name(Severity severity) { return kSeverityNames[static_cast<std::size_t>(severity)]; }
Json level_to_json_value(Level level) { return Json(std::string(level_name(level))); }

Json Diagnostic::to_json_value() const {
    Json out = Json::object();
    out["level"] = std::string(level_name(level));
    out["severity"] = std::string(severity_name(severity));
    out["code"] = code;
    out["message"] = message;
    auto put = [&](const char* key, const std::optional<std::string>& v) {
        if (v) out[key] = *v;
    };
    put("file", file);
    put("path", path);
    if (line) out["line"] = *line;
    put("host", host);
    put("agent_kind", agent_kind);
    put("agent_version", agent_version);
    put("artifact_hash", artifact_hash);
    put("secret", secret);
    return out;
}

Result<Diagnostic> read_diagnostic(const Json& value) {
    try {
        return read_value(value);
    } catch (const ReadProblem& problem) {
        return fail(problem.message);
    }
}

Result<Diagnostic> read_diagnostic_text(std::string_view text) {
    // Walk the top-level object by hand so that a repeated field is seen
    // (a parsed value keeps only one of them); everything else is read from
    // the value.
    auto value = json::read_strict(
        text,
        [](json::PullReader& reader) -> Json {
            if (reader.peek() != json::Token::Object) return reader.read_value();
            Json object = Json::object();
            std::set<std::string> fields;
            reader.begin_object();
            while (auto key = reader.next_key()) {
                bool known = false;
                for (auto name : kFieldNames) known = known || name == *key;
                if (known && !fields.insert(*key).second) reader.fail("duplicate field `" + *key + "`");
                object[*key] = reader.read_value();
            }
            reader.end_object();
            return object;
        });
    if (!value) return fail(value.error().message());
    return read_diagnostic(*value);
}

Result<std::vector<Diagnostic>> read_diagnostic_list(const Json& value) {
    if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
    std::vector<Diagnostic> out;
    out.reserve(value.size());
    for (const Json& element : value) {
        auto d = read_diagnostic(element);
        if (!d) return fail(d.error());
        out.push_back(std::move(*d));
    }
    return out;
}

std::optional<Diagnostic> diagnostic_from_value(const Json& value) {
    auto d = read_diagnostic(value);
    if (!d) return std::nullopt;
    return std::move(*d);
}

std::vector<Diagnostic> diagnostics_from_json(const Json& value) {
    std::vector<Diagnostic> out;
    if (!value.is_array()) return out;
    for (const Json& element : value) {
        if (auto d = diagnostic_from_value(element)) out.push_back(std::move(*d));
    }
    return out;
}

std::string format_diagnostic(const Diagnostic& d) {
    std::string location;
    if (d.file) {
        location += *d.file;
        if (d.line) location += ":" + std::to_string(*d.line);
    }
    if (d.path) {
        if (!location.empty()) location += ' ';
        location += *d.path;
    }
    if (d.host) location += " [" + *d.host + "]";
    if (d.agent_kind && d.agent_version) location += " [" + *d.agent_kind + " " + *d.agent_version + "]";

    std::string out(severity_name(d.severity));
    out += " [";
    out += level_name(d.level);
    out += "] ";
    if (!location.empty()) {
        out += location;
        out += ": ";
    }
    out += d.message;
    out += " (";
    out += d.code;
    out += ")";
    return out;
}

}  // namespace wm
