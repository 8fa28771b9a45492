#include "wm/output/browser_bodies.hpp"

#include "wm/core/json.hpp"

namespace wm::output {

Json serialize_typed_values(const std::vector<runner::TypedValue>& values) {
    Json array = Json::array();
    for (const runner::TypedValue& value : values)
        array.push_back({{"length", value.length}, {"line", value.line}, {"selector", value.selector}});
    return array;
}

}  // namespace wm::output
