#include "wm/spec/fabric_records.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

// Each field carries its reading rule and when the writer leaves it out: an
// optional field when unset, a defaulted one when it holds its default.

const RecordDef<SampleEvent>& SampleEvent::schema() {
    static const RecordDef<SampleEvent> def{
        "SampleEvent",
        {
            optional("signal", &SampleEvent::signal),
            optional("name", &SampleEvent::name),
            defaulted("tags", &SampleEvent::tags),
        },
    };
    return def;
}

const RecordDef<ExpectedOutcome>& ExpectedOutcome::schema() {
    static const RecordDef<ExpectedOutcome> def{
        "ExpectedOutcome",
        {
            optional("destination", &ExpectedOutcome::destination),
            optional("ring", &ExpectedOutcome::ring),
            optional("tenant", &ExpectedOutcome::tenant),
            defaulted("stages", &ExpectedOutcome::stages),
            optional("action", &ExpectedOutcome::action),
            optional("disposition", &ExpectedOutcome::disposition),
            optional("dropped", &ExpectedOutcome::dropped),
        },
    };
    return def;
}

const RecordDef<FabricContractTest>& FabricContractTest::schema() {
    static const RecordDef<FabricContractTest> def{
        "FabricContractTest",
        {
            required("name", &FabricContractTest::name),
            required("stream", &FabricContractTest::stream),
            optional("producer", &FabricContractTest::producer),
            defaulted("facets", &FabricContractTest::facets),
            required("sample", &FabricContractTest::sample),
            required("expect", &FabricContractTest::expect),
        },
    };
    return def;
}

Expected<SampleEvent> SampleEvent::deserialize(const Json& value) { return read_value<SampleEvent>(value); }
Expected<ExpectedOutcome> ExpectedOutcome::deserialize(const Json& value) {
    return read_value<ExpectedOutcome>(value);
}
Expected<FabricContractTest> FabricContractTest::deserialize(const Json& value) {
    return read_value<FabricContractTest>(value);
}

}  // namespace wm::spec
