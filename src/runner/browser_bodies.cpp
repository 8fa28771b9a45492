#include "wm/runner/browser_bodies.hpp"

#include "wm/core/json.hpp"

namespace wm::runner {

Json serialize_typed_values(const std::vector<TypedValue>& values) {
    Json array = Json::array();
    for (const TypedValue& value : values)
        array.push_back({{"length", value.length}, {"line", value.line}, {"selector", value.selector}});
    return array;
}

}  // namespace wm::runner
