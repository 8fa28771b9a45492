#include "wm/plugins/telegraf_protocol.hpp"

#include <array>

#include "record_reader.hpp"

namespace wm::plugins {

using detail::FieldSpec;
using detail::Presence;
using json::PullReader;

std::string base64_encode(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[n >> 18]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out.push_back(kAlphabet[n >> 18]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

// ---------------------------------------------------------------------------
// Request

std::string TelegrafParseRequest::to_json() const {
    std::string out;
    out.reserve(128);
    out += "{\"abi\":";
    out += std::to_string(abi);
    out += ",\"parser\":";
    json::append_string_literal(out, parser);
    out += ",\"config_toml\":";
    json::append_string_literal(out, config_toml);
    if (metric_name) {
        out += ",\"metric_name\":";
        json::append_string_literal(out, *metric_name);
    }
    if (default_time) {
        out += ",\"default_time\":";
        json::append_string_literal(out, *default_time);
    }
    out += ",\"samples\":[";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"name\":";
        json::append_string_literal(out, samples[i].name);
        out += ",\"data_b64\":\"";
        out += base64_encode(samples[i].data);
        out += "\"}";
    }
    out += "]}";
    return out;
}

// ---------------------------------------------------------------------------
// Reply

namespace {

constexpr std::array<FieldSpec, 4> kMetricFields{{
    {"name", Presence::Required},
    {"tags", Presence::Defaulted},
    {"fields", Presence::Defaulted},
    {"time", Presence::Required},
}};

constexpr std::array<FieldSpec, 5> kSampleResultFields{{
    {"sample", Presence::Required},
    {"metrics", Presence::Defaulted},
    {"line_protocol", Presence::Defaulted},
    {"warnings", Presence::Defaulted},
    {"error", Presence::Defaulted},
}};

constexpr std::array<FieldSpec, 5> kRawResponseFields{{
    {"abi", Presence::Required},
    {"telegraf_version", Presence::Defaulted},
    {"results", Presence::Defaulted},
    {"parsers", Presence::Defaulted},
    {"error", Presence::Defaulted},
}};

Metric read_metric(PullReader& reader) {
    Metric m;
    detail::read_record(reader, "Metric", kMetricFields, [&](std::size_t field) {
        switch (field) {
            case 0: m.name = reader.read_string(); break;
            case 1:
                m.tags.clear();
                detail::read_map(reader, [&](std::string key) { m.tags.insert_or_assign(std::move(key), reader.read_string()); });
                break;
            case 2:
                m.fields.clear();
                detail::read_map(reader, [&](std::string key) { m.fields.insert_or_assign(std::move(key), reader.read_value()); });
                break;
            case 3: m.time = reader.read_string(); break;
        }
    });
    return m;
}

SampleResult read_sample_result(PullReader& reader) {
    SampleResult r;
    detail::read_record(reader, "SampleResult", kSampleResultFields, [&](std::size_t field) {
        switch (field) {
            case 0: r.sample = reader.read_string(); break;
            case 1: detail::read_sequence(reader, [&] { r.metrics.push_back(read_metric(reader)); }); break;
            case 2: r.line_protocol = reader.read_string(); break;
            case 3: r.warnings = detail::read_string_list(reader); break;
            case 4: r.error = detail::read_optional_string(reader); break;
        }
    });
    return r;
}

RawResponse read_raw_response(PullReader& reader) {
    RawResponse r;
    detail::read_record(reader, "RawResponse", kRawResponseFields, [&](std::size_t field) {
        switch (field) {
            case 0: r.abi = detail::read_u32(reader); break;
            case 1: r.telegraf_version = reader.read_string(); break;
            case 2:
                if (reader.take_null()) break;
                r.results.emplace();
                detail::read_sequence(reader, [&] { r.results->push_back(read_sample_result(reader)); });
                break;
            case 3:
                if (reader.take_null()) break;
                r.parsers = detail::read_string_list(reader);
                break;
            case 4: r.error = detail::read_optional_string(reader); break;
        }
    });
    return r;
}

template <class Record>
Result<Record> read_whole(std::string_view bytes, Record (*read)(PullReader&)) {
    auto record = json::read_strict(bytes, read);
    if (!record) return fail(record.error().message());
    return std::move(record).value();
}

}  // namespace

Result<Metric> Metric::from_json(std::string_view bytes) { return read_whole(bytes, read_metric); }

Result<SampleResult> SampleResult::from_json(std::string_view bytes) { return read_whole(bytes, read_sample_result); }

Result<RawResponse> RawResponse::from_json(std::string_view bytes) { return read_whole(bytes, read_raw_response); }

Expected<RawResponse> read_telegraf_reply(std::string_view bytes) {
    auto read = RawResponse::from_json(bytes);
    if (!read) return PluginError::response(read.error());
    RawResponse reply = std::move(read).value();
    if (reply.error) return PluginError::rejected(std::move(*reply.error));
    if (reply.abi != kPluginAbi) return PluginError::response("module answered with abi " + std::to_string(reply.abi));
    return reply;
}

Expected<TelegrafParseResponse> accept_telegraf_reply(RawResponse reply) {
    if (!reply.results) return PluginError::response("no results");
    TelegrafParseResponse out;
    out.abi = reply.abi;
    out.telegraf_version = std::move(reply.telegraf_version);
    out.results = std::move(*reply.results);
    return out;
}

// ---------------------------------------------------------------------------
// Values for printing

Json Metric::to_json_value() const {
    Json tag_values = Json::object();
    for (const auto& [key, value] : tags) tag_values[key] = value;
    Json field_values = Json::object();
    for (const auto& [key, value] : fields) field_values[key] = value;
    Json out = Json::object();
    out["fields"] = std::move(field_values);
    out["name"] = name;
    out["tags"] = std::move(tag_values);
    out["time"] = time;
    return out;
}

Json SampleResult::to_json_value() const {
    Json metric_values = Json::array();
    for (const Metric& m : metrics) metric_values.push_back(m.to_json_value());
    Json warning_values = Json::array();
    for (const std::string& w : warnings) warning_values.push_back(w);
    Json out = Json::object();
    out["error"] = error ? Json(*error) : Json(nullptr);
    out["line_protocol"] = line_protocol;
    out["metrics"] = std::move(metric_values);
    out["sample"] = sample;
    out["warnings"] = std::move(warning_values);
    return out;
}

Json TelegrafParseResponse::to_json_value() const {
    Json result_values = Json::array();
    for (const SampleResult& r : results) result_values.push_back(r.to_json_value());
    Json out = Json::object();
    out["abi"] = abi;
    out["results"] = std::move(result_values);
    out["telegraf_version"] = telegraf_version;
    return out;
}

}  // namespace wm::plugins
