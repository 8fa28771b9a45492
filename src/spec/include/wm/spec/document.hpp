#pragma once
// Spec documents: one object of the spec tree, its header (apiVersion, kind,
// [metadata]) and its kind's body read into the typed record. The reader
// checks the header in a fixed order and answers the whole document or one
// failure text, never a partial document.

#include <string_view>
#include <variant>

#include "wm/core/json_fwd.hpp"
#include "wm/core/kinds.hpp"
#include "wm/core/result.hpp"
#include "wm/spec/bodies.hpp"
#include "wm/spec/fabric_destination.hpp"
#include "wm/spec/fabric_records.hpp"
#include "wm/spec/fabric_stream.hpp"
#include "wm/spec/metadata.hpp"
#include "wm/spec/pipeline_records.hpp"
#include "wm/spec/policy_records.hpp"
#include "wm/spec/secret_records.hpp"
#include "wm/spec/settings_records.hpp"
#include "wm/spec/target_records.hpp"
#include "wm/spec/test_records.hpp"
#include "wm/spec/usage_records.hpp"
#include "wm/spec/workload_records.hpp"

namespace wm::spec {

// The only apiVersion documents may name.
inline constexpr std::string_view kSpecApiVersion = "v1";

// The kind's record: one alternative per kind, in SpecKind order, so that
// body.index() == ordinal(kind). Settings holds the record its name selects.
using SpecBody = std::variant<Layer, Route, Secret, Test, TestModule, Monitor, Suite, Usage, Workload,
                              RolloutPolicy, ApprovalPolicy, SettingsRecord, Placement, Template, Targets,
                              Pipeline, Attachment, Environment, Destination, DataStream, Fabric>;

struct SpecDocument {
    SpecKind kind = SpecKind::Layer;
    Metadata metadata;
    SpecBody body;

    bool operator==(const SpecDocument&) const = default;
};

// The document in the value tree of one file, or the first failure in this
// order: "document must be a table", "unknown top-level key {}", "missing
// apiVersion", "unsupported apiVersion {}, expected {}", "missing kind",
// "unknown SpecKind {}", "missing [metadata]", "metadata: {}", "spec: {}".
Result<SpecDocument> read_spec_document(const Json& document);

// The body of a document of `kind` named `name` from its [spec] value (an
// empty table when the document has none). Typed bodies fail with
// "{path}: {message}", or the message alone at the body's root.
Result<SpecBody> read_spec_body(SpecKind kind, std::string_view name, const Json& spec);

}  // namespace wm::spec
