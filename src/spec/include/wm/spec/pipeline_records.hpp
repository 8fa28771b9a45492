#pragma once
// The records of Pipeline and Attachment documents: a pipeline publishes
// inputs of a layer; an attachment connects the agents of one kind on the
// selected hosts to one published input.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/kinds.hpp"
#include "wm/core/selector.hpp"
#include "wm/spec/record_fwd.hpp"
#include "wm/spec/target_records.hpp"
#include "wm/spec/value_forms.hpp"

namespace wm::spec {

// The protocol that senders speak to a published input.
enum class InputProfile {
    PrometheusRemoteWrite,
    OtlpHttp,
    OtlpGrpc,
    Influxdb,
    Kafka,
    ElasticBeats,
    Syslog,
};

template <>
struct EnumTraits<InputProfile> {
    static std::span<const std::string_view> names();
};

struct PublishedInput {
    std::string source;  // instance key of the layer's source instance
    InputProfile profile = InputProfile::PrometheusRemoteWrite;
    std::string url;
    std::string username;
    SecretRef password;  // the document never holds the password itself
    UsableBy usable_by;
    LabelSelector senders;

    static const RecordDef<PublishedInput>& schema();
    bool operator==(const PublishedInput&) const = default;
};

struct Pipeline {
    std::string layer;
    std::map<std::string, PublishedInput> inputs;  // by input name

    static const RecordDef<Pipeline>& schema();
    bool operator==(const Pipeline&) const = default;
};

struct Attachment {
    AgentKind agent_kind = AgentKind::Telegraf;
    std::string pipeline;
    std::string input;
    LabelSelector selector;
    std::vector<std::string> measurements;
    std::map<std::string, std::vector<std::string>> tagpass;
    std::map<std::string, std::vector<std::string>> tagdrop;
    bool enabled = false;

    static const RecordDef<Attachment>& schema();
    bool operator==(const Attachment&) const = default;
};

}  // namespace wm::spec
