#pragma once
// YAML configuration files as spec values. One document per text (none gives
// null, a second one is an error); plain scalars are typed by the YAML 1.2
// core schema (null, booleans, integers in decimal, 0o octal and 0x hex,
// floats with .inf and .nan), optionally with the YAML 1.1 booleans yes, no,
// on and off; quoted scalars and !!str are strings. Mapping keys are scalars
// and appear once per mapping; merge keys (<<) are honoured.
//
// The work a hostile text can cause is bounded: the copies kept for anchors
// and the values aliases expand into together hold at most 1,000,000 values
// and 64 MiB of scalar and key text, and collections nest at most 64 deep
// (aliases included).
//
// A control character other than tab, line feed and carriage return is an
// error ("control character U+0000"), as YAML has them.
//
// Errors read "{name}: {message} at line L, column C" and carry a YamlPosition.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "wm/core/error.hpp"
#include "wm/core/expected.hpp"
#include "wm/core/json_fwd.hpp"

namespace wm::importers {

enum class YamlSchema {
    Core,                  // YAML 1.2 core schema
    CoreWithYaml11Booleans,  // and yes/no/on/off (in the three usual casings) as booleans
};

inline constexpr std::size_t kMaxYamlValues = 1'000'000;
inline constexpr std::size_t kMaxYamlAliasBytes = 64u << 20;
inline constexpr std::size_t kMaxYamlDepth = 64;

// Where the fault is (1-based).
class YamlPosition final : public ErrorPayload {
public:
    YamlPosition(std::uint32_t line, std::uint32_t column) : line(line), column(column) {}
    std::uint32_t line;
    std::uint32_t column;
};

// The text's one document; `name` (a file or source name) leads every message.
Expected<Json> read_yaml_value(std::string_view name, std::string_view text, YamlSchema schema = YamlSchema::Core);

// The same, telling a text without any document (empty, or only comments)
// apart from one whose document is null: nothing for the former.
Expected<std::optional<Json>> read_yaml_document(std::string_view name, std::string_view text,
                                                 YamlSchema schema = YamlSchema::Core);

}  // namespace wm::importers
