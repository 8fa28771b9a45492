#include "wm/spec/fabric_records.hpp"
#include "wm/spec/reader.hpp"

namespace wm::spec {

// The writer always writes every field but the two filters, so a mirror's
// sampling limits show even at their defaults.
const RecordDef<FabricMirror>& FabricMirror::schema() {
    static const RecordDef<FabricMirror> def{
        "FabricMirror",
        {
            required("name", &FabricMirror::name),
            required("stage", &FabricMirror::stage),
            defaulted("matchFacets", &FabricMirror::match_facets),
            defaulted("nameIn", &FabricMirror::name_in),
            required("targetUrl", &FabricMirror::target_url),
            required("ttl", &FabricMirror::ttl),
            defaulted("maxSamples", &FabricMirror::max_samples, kDefaultMirrorMaxSamples).always_written(),
            defaulted("rateLimitPerSec", &FabricMirror::rate_limit_per_sec, kDefaultMirrorRateLimitPerSec)
                .always_written(),
        },
    };
    return def;
}

Expected<FabricMirror> FabricMirror::deserialize(const Json& value) { return read_value<FabricMirror>(value); }

}  // namespace wm::spec
