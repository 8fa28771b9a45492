#include "wm/spec/fabric_records.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

// Each field carries its reading rule and when the writer leaves it out: an
// optional field when unset, a defaulted one when it holds its default.

const RecordDef<ClassifyMatch>& ClassifyMatch::schema() {
    static const RecordDef<ClassifyMatch> def{
        "ClassifyMatch",
        {
            optional("stream", &ClassifyMatch::stream),
            optional("producer", &ClassifyMatch::producer),
            optional("signal", &ClassifyMatch::signal),
            defaulted("tagEquals", &ClassifyMatch::tag_equals),
            optional("tagAnyKey", &ClassifyMatch::tag_any_key),
            defaulted("tagIn", &ClassifyMatch::tag_in),
            optional("namePrefix", &ClassifyMatch::name_prefix),
            optional("hostSuffix", &ClassifyMatch::host_suffix),
        },
    };
    return def;
}

const RecordDef<ClassifyRule>& ClassifyRule::schema() {
    static const RecordDef<ClassifyRule> def{
        "ClassifyRule",
        {
            required("name", &ClassifyRule::name),
            defaulted("when", &ClassifyRule::when).always_written(),
            defaulted("setFacets", &ClassifyRule::set_facets).always_written(),
        },
    };
    return def;
}

const RecordDef<RouteTarget>& RouteTarget::schema() {
    static const RecordDef<RouteTarget> def{
        "RouteTarget",
        {
            optional("destination", &RouteTarget::destination),
            optional("ring", &RouteTarget::ring),
            optional("retention", &RouteTarget::retention),
            optional("tenant", &RouteTarget::tenant),
            optional("stage", &RouteTarget::stage),
            optional("action", &RouteTarget::action),
        },
    };
    return def;
}

const RecordDef<FabricRoute>& FabricRoute::schema() {
    static const RecordDef<FabricRoute> def{
        "FabricRoute",
        {
            defaulted("name", &FabricRoute::name, std::string()),
            optional("fromStage", &FabricRoute::from_stage),
            defaulted("continue", &FabricRoute::continue_, false),
            optional("signal", &FabricRoute::signal),
            optional("stream", &FabricRoute::stream),
            defaulted("matchFacets", &FabricRoute::match_facets),
            optional("delivery", &FabricRoute::delivery),
            optional("bufferEvents", &FabricRoute::buffer_events),
            required("target", &FabricRoute::target),
        },
    };
    return def;
}

Expected<ClassifyMatch> ClassifyMatch::deserialize(const Json& value) { return read_value<ClassifyMatch>(value); }
Expected<ClassifyRule> ClassifyRule::deserialize(const Json& value) { return read_value<ClassifyRule>(value); }
Expected<RouteTarget> RouteTarget::deserialize(const Json& value) { return read_value<RouteTarget>(value); }
Expected<FabricRoute> FabricRoute::deserialize(const Json& value) { return read_value<FabricRoute>(value); }

std::string route_display_name(const FabricRoute& route, std::size_t index) {
    if (!route.name.empty()) return route.name;
    std::string n = std::to_string(index + 1);
    if (route.target.destination) {
        std::string_view signal = route.signal ? signal_kind_name(*route.signal) : "all";
        return std::string(signal) + "-to-" + *route.target.destination + "-" + n;
    }
    if (route.target.stage) return "hop-to-" + *route.target.stage + "-" + n;
    return "route-" + n;
}

}  // namespace wm::spec
