// The document reader: header checks, metadata and the body by kind.

#include "wm/spec/document.hpp"

#include <array>

#include "wm/core/quoted.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

namespace {

constexpr std::array<std::string_view, 4> kTopLevelKeys = {"apiVersion", "kind", "metadata", "spec"};

// Reads the body as the kind's typed record.
template <class T>
Result<SpecBody> typed_body(const Json& spec) {
    auto record = read_value<T>(spec);
    if (!record) return fail(record.error().message());
    return SpecBody(std::in_place_type<T>, std::move(*record));
}

template <class T>
Result<SpecBody> hand_read_body(Result<T> record) {
    if (!record) return fail(record.error());
    return SpecBody(std::in_place_type<T>, std::move(*record));
}

}  // namespace

Result<SpecBody> read_spec_body(SpecKind kind, std::string_view name, const Json& spec) {
    switch (kind) {
        case SpecKind::Layer: return hand_read_body(read_layer(spec));
        case SpecKind::Route: return hand_read_body(read_route(spec));
        case SpecKind::Template: return hand_read_body(read_template(spec));
        case SpecKind::Settings: return hand_read_body(read_settings_record(name, spec));
        case SpecKind::Secret: return typed_body<Secret>(spec);
        case SpecKind::Test: return typed_body<Test>(spec);
        case SpecKind::TestModule: return typed_body<TestModule>(spec);
        case SpecKind::Monitor: return typed_body<Monitor>(spec);
        case SpecKind::Suite: return typed_body<Suite>(spec);
        case SpecKind::Usage: return typed_body<Usage>(spec);
        case SpecKind::Workload: return typed_body<Workload>(spec);
        case SpecKind::RolloutPolicy: return typed_body<RolloutPolicy>(spec);
        case SpecKind::ApprovalPolicy: return typed_body<ApprovalPolicy>(spec);
        case SpecKind::Placement: return typed_body<Placement>(spec);
        case SpecKind::Targets: return typed_body<Targets>(spec);
        case SpecKind::Pipeline: return typed_body<Pipeline>(spec);
        case SpecKind::Attachment: return typed_body<Attachment>(spec);
        case SpecKind::Environment: return typed_body<Environment>(spec);
        case SpecKind::Destination: return typed_body<Destination>(spec);
        case SpecKind::DataStream: return typed_body<DataStream>(spec);
        case SpecKind::Fabric: return typed_body<Fabric>(spec);
    }
    return fail("unknown SpecKind " + quoted(spec_kind_name(kind)));
}

Result<SpecDocument> read_spec_document(const Json& document) {
    if (!document.is_object()) return fail("document must be a table");
    // Keys are walked in byte order, so the first unknown one is reported
    // before anything else is looked at.
    for (const auto& [key, _] : document.items()) {
        bool known = false;
        for (auto k : kTopLevelKeys) known = known || k == key;
        if (!known) return fail("unknown top-level key " + quoted(key));
    }

    auto api_version = document.find("apiVersion");
    if (api_version == document.end() || !api_version->is_string()) return fail("missing apiVersion");
    const auto& version = api_version->get_ref<const std::string&>();
    if (version != kSpecApiVersion)
        return fail("unsupported apiVersion " + quoted(version) + ", expected " + quoted(kSpecApiVersion));

    auto kind_value = document.find("kind");
    if (kind_value == document.end() || !kind_value->is_string()) return fail("missing kind");
    const auto& kind_text = kind_value->get_ref<const std::string&>();
    auto kind = spec_kind_from_name(kind_text);
    if (!kind) return fail("unknown SpecKind " + quoted(kind_text));

    auto metadata_value = document.find("metadata");
    if (metadata_value == document.end()) return fail("missing [metadata]");
    auto metadata = Metadata::deserialize(*metadata_value);
    if (!metadata) return fail("metadata: " + metadata.error());

    static const Json kEmptySpec = Json::object();
    auto spec_value = document.find("spec");
    const Json& spec = spec_value == document.end() ? kEmptySpec : *spec_value;
    auto body = read_spec_body(*kind, metadata->name, spec);
    if (!body) return fail("spec: " + body.error());

    return SpecDocument{*kind, std::move(*metadata), std::move(*body)};
}

}  // namespace wm::spec
