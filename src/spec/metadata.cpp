#include "wm/spec/metadata.hpp"

#include "wm/spec/reader.hpp"

namespace wm::spec {

const RecordDef<Metadata>& Metadata::schema() {
    static const RecordDef<Metadata> def{"Metadata",
                                         {
                                             required("name", &Metadata::name),
                                             required("owner", &Metadata::owner),
                                             optional("description", &Metadata::description),
                                             defaulted("labels", &Metadata::labels),
                                         }};
    return def;
}

Result<Metadata> Metadata::deserialize(const Json& value) {
    auto metadata = read_value<Metadata>(value);
    if (!metadata) return fail(ReadError::of(metadata.error())->message);
    return std::move(*metadata);
}

}  // namespace wm::spec
