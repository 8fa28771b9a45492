#include "wm/spec/fabric_records.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

const RecordDef<FabricGateway>& FabricGateway::schema() {
    static const RecordDef<FabricGateway> def{
        "FabricGateway",
        {
            optional("label", &FabricGateway::label),
            required("url", &FabricGateway::url),
            required("targetStage", &FabricGateway::target_stage),
            optional("targetPort", &FabricGateway::target_port),
            optional("backendRouteHost", &FabricGateway::backend_route_host),
            optional("fromStage", &FabricGateway::from_stage),
            optional("tlsCaSecret", &FabricGateway::tls_ca_secret),
            defaulted("insecureSkipVerify", &FabricGateway::insecure_skip_verify, false),
            optional("metricsQuery", &FabricGateway::metrics_query),
        },
    };
    return def;
}

// Every collection may be absent; the writer always writes `routes`, which a
// fabric needs, and the rest only when they hold entries.
const RecordDef<Fabric>& Fabric::schema() {
    static const RecordDef<Fabric> def{
        "Fabric",
        {
            defaulted("facets", &Fabric::facets),
            defaulted("gateways", &Fabric::gateways),
            defaulted("stages", &Fabric::stages),
            defaulted("classify", &Fabric::classify),
            defaulted("routes", &Fabric::routes).always_written(),
            defaulted("mirrors", &Fabric::mirrors),
            defaulted("tests", &Fabric::tests),
        },
    };
    return def;
}

Expected<FabricGateway> FabricGateway::deserialize(const Json& value) { return read_value<FabricGateway>(value); }
Expected<Fabric> Fabric::deserialize(const Json& value) { return read_value<Fabric>(value); }

}  // namespace wm::spec
