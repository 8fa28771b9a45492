#pragma once
// OpenTelemetry Collector configurations (one YAML file) as one otelcol layer.
// Every component of extensions, receivers, processors, exporters and
// connectors becomes an instance ({section}.{type} or {section}.{type}.{name})
// with its settings as options; every pipeline of service.pipelines an
// instance pipelines.{signal}[.{name}] holding its receivers, processors and
// exporters; service.telemetry the instance settings.service.telemetry.
// Settings are carried over as they are. Each string that relies on the
// collector's ${...} expansion, each component that is not a mapping, each
// pipeline of an unknown signal and each instance that replaces another is a
// note of the layer.
//
// The OpAMP supervisor's configuration is read here too: enrollment reuses
// the bearer token of an existing one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"
#include "wm/importers/framework/layers.hpp"

namespace wm::importers::otelcol {

// The file at `path` (already joined to the current directory), with its path
// as the source. Errors: "reading {path}" around the system's error, and those
// of import_otelcol_config.
Expected<ImportedLayer> import_otelcol(const std::filesystem::path& path, const ImportOptions& options);

// The importer on a configuration text. Errors: "{source}: not valid YAML:
// {reader's message}" (an empty text and a second document included),
// "{source}: top-level YAML document must be a mapping", and
// otelcol_build_error. A file without components or pipelines gives a layer
// without instances.
Expected<ImportedLayer> import_otelcol_config(std::string_view text, std::string_view source,
                                              const ImportOptions& options);

// Adds to `notes` one note per string inside `value` that holds "${": the
// path (members after ".", array elements as "[i]"), the quoted string and
// the advice to use a Secret reference for credentials. Keys are not looked at.
void scan_expansions(const Json& value, const std::string& path, std::vector<std::string>& notes);

// The token of server.headers.Authorization when that is a string beginning
// with "Bearer " (the rest, possibly empty); nothing for anything else,
// a text that is not YAML included.
std::optional<std::string> read_supervisor_bearer_token(std::string_view yaml_text);

// "{source}: {error}", the failure of build_imported_layer for a collector file.
Error otelcol_build_error(std::string_view source, const Error& error);

}  // namespace wm::importers::otelcol
