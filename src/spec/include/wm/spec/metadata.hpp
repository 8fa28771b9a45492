#pragma once
// The record of a document's [metadata] table: name, owner, description and
// labels. Read as a table (by key) or as an array of up to four elements.

#include <map>
#include <optional>
#include <string>

#include "wm/core/json_fwd.hpp"
#include "wm/core/result.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

struct Metadata {
    std::string name;
    std::string owner;
    std::optional<std::string> description;
    std::map<std::string, std::string> labels;

    static const RecordDef<Metadata>& schema();
    // The record, or the reader's bare message (no field path): the document
    // reader reports it as "metadata: {message}".
    static Result<Metadata> deserialize(const Json& value);
    bool operator==(const Metadata&) const = default;
};

}  // namespace wm::spec
