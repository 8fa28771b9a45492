#pragma once
// The records inside Layer and Template bodies: template uses and the layer's
// use defaults, the repetition of an instance and template alerts. Declared
// parameters (Param) are in params.hpp.

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "wm/core/json_fwd.hpp"
#include "wm/spec/record_fwd.hpp"

namespace wm::spec {

struct Use {
    std::string template_;                     // key `template`
    std::map<std::string, Json> with;          // parameter values, kept as given
    std::map<std::string, std::string> tags;
    std::map<std::string, std::string> alert_labels;
    std::optional<std::string> notes;

    static const RecordDef<Use>& schema();
    bool operator==(const Use&) const = default;
};

struct UseDefaults {
    std::map<std::string, std::string> tags;
    std::map<std::string, std::string> alert_labels;

    static const RecordDef<UseDefaults>& schema();
    bool operator==(const UseDefaults&) const = default;
};

struct ForEach {
    std::string param;
    std::optional<std::string> tag;

    static const RecordDef<ForEach>& schema();
    bool operator==(const ForEach&) const = default;
};

struct Alert {
    std::optional<std::string> expr;
    std::optional<std::string> absent;
    std::string window;  // a duration text
    std::string for_;    // key `for`, a duration text
    std::optional<std::string> summary;
    std::optional<std::string> description;
    std::map<std::string, std::string> labels;

    static const RecordDef<Alert>& schema();
    bool operator==(const Alert&) const = default;
};

}  // namespace wm::spec
