#include "wm/spec/pipeline_records.hpp"

#include <array>

#include "wm/spec/reader.hpp"

namespace wm::spec {

namespace {
constexpr std::array<std::string_view, 7> kInputProfileNames = {
    "prometheus-remote-write", "otlp-http", "otlp-grpc", "influxdb", "kafka", "elastic-beats", "syslog",
};
}  // namespace

std::span<const std::string_view> EnumTraits<InputProfile>::names() { return kInputProfileNames; }

const RecordDef<PublishedInput>& PublishedInput::schema() {
    static const RecordDef<PublishedInput> def{
        "PublishedInput",
        {
            required("source", &PublishedInput::source),
            required("profile", &PublishedInput::profile),
            required("url", &PublishedInput::url),
            required("username", &PublishedInput::username),
            required("password", &PublishedInput::password),
            defaulted("usableBy", &PublishedInput::usable_by),
            required("senders", &PublishedInput::senders),
        },
    };
    return def;
}

const RecordDef<Pipeline>& Pipeline::schema() {
    static const RecordDef<Pipeline> def{
        "Pipeline",
        {
            required("layer", &Pipeline::layer),
            required("inputs", &Pipeline::inputs),
        },
    };
    return def;
}

const RecordDef<Attachment>& Attachment::schema() {
    static const RecordDef<Attachment> def{
        "Attachment",
        {
            defaulted("agentKind", &Attachment::agent_kind, AgentKind::Telegraf),
            required("pipeline", &Attachment::pipeline),
            required("input", &Attachment::input),
            required("selector", &Attachment::selector),
            defaulted("measurements", &Attachment::measurements),
            defaulted("tagpass", &Attachment::tagpass),
            defaulted("tagdrop", &Attachment::tagdrop),
            defaulted("enabled", &Attachment::enabled, false).always_written(),
        },
    };
    return def;
}

}  // namespace wm::spec
