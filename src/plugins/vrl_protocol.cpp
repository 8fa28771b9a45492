#include "wm/plugins/vrl_protocol.hpp"

#include <array>

#include "record_reader.hpp"

namespace wm::plugins {

using detail::FieldSpec;
using detail::Presence;
using json::PullReader;

// ---------------------------------------------------------------------------
// Request

std::string VrlRequest::to_json_bytes() const {
    std::string out;
    out.reserve(128 + program.size());
    out += "{\"abi\":";
    out += std::to_string(abi);
    out += ",\"program\":";
    json::append_string_literal(out, program);
    out += ",\"events\":[";
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i > 0) out += ',';
        json::append_compact(out, events[i]);
    }
    out += ']';
    if (default_time) {
        out += ",\"default_time\":";
        json::append_string_literal(out, *default_time);
    }
    if (timezone) {
        out += ",\"timezone\":";
        json::append_string_literal(out, *timezone);
    }
    if (!enrichment_tables.empty()) {
        out += ",\"enrichment_tables\":{";
        bool first_table = true;
        for (const auto& [name, rows] : enrichment_tables) {
            if (!first_table) out += ',';
            first_table = false;
            json::append_string_literal(out, name);
            out += ":[";
            for (std::size_t r = 0; r < rows.size(); ++r) {
                if (r > 0) out += ',';
                out += '{';
                bool first_column = true;
                for (const auto& [column, value] : rows[r]) {
                    if (!first_column) out += ',';
                    first_column = false;
                    json::append_string_literal(out, column);
                    out += ':';
                    json::append_compact(out, value);
                }
                out += '}';
            }
            out += ']';
        }
        out += '}';
    }
    out += '}';
    return out;
}

// ---------------------------------------------------------------------------
// Reply

namespace {

constexpr std::array<FieldSpec, 1> kRawFields{{{"error", Presence::Optional}}};

constexpr std::array<FieldSpec, 4> kLabelFields{{
    {"message", Presence::Required},
    {"primary", Presence::Required},
    {"start", Presence::Required},
    {"end", Presence::Required},
}};

constexpr std::array<FieldSpec, 5> kDiagnosticFields{{
    {"severity", Presence::Required},
    {"code", Presence::Required},
    {"message", Presence::Required},
    {"labels", Presence::Defaulted},
    {"notes", Presence::Defaulted},
}};

constexpr std::array<FieldSpec, 4> kResultFields{{
    {"event", Presence::Required},
    {"output", Presence::Optional},
    {"dropped", Presence::Required},
    {"error", Presence::Optional},
}};

constexpr std::array<FieldSpec, 7> kResponseFields{{
    {"abi", Presence::Required},
    {"vector_version", Presence::Required},
    {"vrl_version", Presence::Required},
    {"compiled", Presence::Required},
    {"diagnostics", Presence::Defaulted},
    {"diagnostics_text", Presence::Defaulted},
    {"results", Presence::Defaulted},
}};

std::optional<std::string> read_raw(PullReader& reader) {
    std::optional<std::string> error;
    detail::read_record(reader, "Raw", kRawFields, [&](std::size_t) { error = detail::read_optional_string(reader); });
    return error;
}

VrlLabel read_label(PullReader& reader) {
    VrlLabel l;
    detail::read_record(reader, "VrlLabel", kLabelFields, [&](std::size_t field) {
        switch (field) {
            case 0: l.message = reader.read_string(); break;
            case 1: l.primary = reader.read_bool(); break;
            case 2: l.start = reader.read_u64("u64"); break;
            case 3: l.end = reader.read_u64("u64"); break;
        }
    });
    return l;
}

VrlDiagnostic read_diagnostic(PullReader& reader) {
    VrlDiagnostic d;
    detail::read_record(reader, "VrlDiagnostic", kDiagnosticFields, [&](std::size_t field) {
        switch (field) {
            case 0: d.severity = reader.read_string(); break;
            case 1: d.code = reader.read_u64("u64"); break;
            case 2: d.message = reader.read_string(); break;
            case 3: detail::read_sequence(reader, [&] { d.labels.push_back(read_label(reader)); }); break;
            case 4: d.notes = detail::read_string_list(reader); break;
        }
    });
    return d;
}

VrlResult read_result(PullReader& reader) {
    VrlResult r;
    detail::read_record(reader, "VrlResult", kResultFields, [&](std::size_t field) {
        switch (field) {
            case 0: r.event = reader.read_value(); break;
            case 1:
                if (!reader.take_null()) r.output = reader.read_value();
                break;
            case 2: r.dropped = reader.read_bool(); break;
            case 3: r.error = detail::read_optional_string(reader); break;
        }
    });
    return r;
}

VrlResponse read_response(PullReader& reader) {
    VrlResponse v;
    detail::read_record(reader, "VrlResponse", kResponseFields, [&](std::size_t field) {
        switch (field) {
            case 0: v.abi = detail::read_u32(reader); break;
            case 1: v.vector_version = reader.read_string(); break;
            case 2: v.vrl_version = reader.read_string(); break;
            case 3: v.compiled = reader.read_bool(); break;
            case 4: detail::read_sequence(reader, [&] { v.diagnostics.push_back(read_diagnostic(reader)); }); break;
            case 5: v.diagnostics_text = reader.read_string(); break;
            case 6: detail::read_sequence(reader, [&] { v.results.push_back(read_result(reader)); }); break;
        }
    });
    return v;
}

}  // namespace

Expected<VrlResponse> read_vrl_reply(std::string_view bytes) {
    auto probe = json::read_strict(bytes, read_raw);
    if (!probe) return PluginError::response(probe.error().message());
    if (*probe) return PluginError::rejected(std::move(**probe));
    auto reply = json::read_strict(bytes, read_response);
    if (!reply) return PluginError::response(reply.error().message());
    return std::move(reply).value();
}

// ---------------------------------------------------------------------------
// Values for printing

Json VrlLabel::to_json_value() const {
    Json out = Json::object();
    out["end"] = end;
    out["message"] = message;
    out["primary"] = primary;
    out["start"] = start;
    return out;
}

Json VrlDiagnostic::to_json_value() const {
    Json label_values = Json::array();
    for (const VrlLabel& l : labels) label_values.push_back(l.to_json_value());
    Json note_values = Json::array();
    for (const std::string& n : notes) note_values.push_back(n);
    Json out = Json::object();
    out["code"] = code;
    out["labels"] = std::move(label_values);
    out["message"] = message;
    out["notes"] = std::move(note_values);
    out["severity"] = severity;
    return out;
}

Json VrlResult::to_json_value() const {
    Json out = Json::object();
    out["dropped"] = dropped;
    out["error"] = error ? Json(*error) : Json(nullptr);
    out["event"] = event;
    out["output"] = output ? *output : Json(nullptr);
    return out;
}

Json VrlResponse::to_json_value() const {
    Json diagnostic_values = Json::array();
    for (const VrlDiagnostic& d : diagnostics) diagnostic_values.push_back(d.to_json_value());
    Json result_values = Json::array();
    for (const VrlResult& r : results) result_values.push_back(r.to_json_value());
    Json out = Json::object();
    out["abi"] = abi;
    out["compiled"] = compiled;
    out["diagnostics"] = std::move(diagnostic_values);
    out["diagnostics_text"] = diagnostics_text;
    out["results"] = std::move(result_values);
    out["vector_version"] = vector_version;
    out["vrl_version"] = vrl_version;
    return out;
}

}  // namespace wm::plugins
