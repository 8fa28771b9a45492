#pragma once
// The VRL plug-in protocol: the request written to the module's standard
// input, the reply read from its standard output (after a probe for a
// rejection), and the reply's value for printing.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/plugins/plugin_error.hpp"

namespace wm::plugins {

using VrlRow = std::map<std::string, Json>;

struct VrlRequest {
    std::uint32_t abi = 1;
    std::string program;
    std::vector<Json> events;
    std::optional<std::string> default_time;
    std::optional<std::string> timezone;
    std::map<std::string, std::vector<VrlRow>> enrichment_tables;

    // Compact JSON: abi, program, events, then default_time, timezone and
    // enrichment_tables when present (the tables when not empty).
    std::string to_json_bytes() const;
};

struct VrlLabel {
    std::string message;
    bool primary = false;
    std::uint64_t start = 0;
    std::uint64_t end = 0;

    Json to_json_value() const;
};

struct VrlDiagnostic {
    std::string severity;
    std::uint64_t code = 0;
    std::string message;
    std::vector<VrlLabel> labels;
    std::vector<std::string> notes;

    Json to_json_value() const;
};

struct VrlResult {
    Json event;
    std::optional<Json> output;  // JSON null reads as absent
    bool dropped = false;
    std::optional<std::string> error;

    Json to_json_value() const;
};

struct VrlResponse {
    std::uint32_t abi = 0;
    std::string vector_version;
    std::string vrl_version;
    bool compiled = false;
    std::vector<VrlDiagnostic> diagnostics;
    std::string diagnostics_text;
    std::vector<VrlResult> results;

    // Every key present; keys in byte order.
    Json to_json_value() const;
};

// Reads the module's output: a probe for a top-level `error` string first
// (Rejected with that string), then the reply itself. Reading failures are
// Response with the reader's message and position.
Expected<VrlResponse> read_vrl_reply(std::string_view bytes);

}  // namespace wm::plugins
