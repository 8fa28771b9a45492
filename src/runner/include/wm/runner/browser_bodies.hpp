#pragma once
// JSON bodies of browser tests, built in memory for the caller to write: a
// Test's resolved browser settings and a viewport (the exploration session
// request), and the typed values of an imported recording (the
// "typed_values" member of the import report). Object keys are in byte
// order; numbers that are not finite are written as null.

#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/runner/recording_import.hpp"

namespace wm::spec {
struct ResolvedBrowser;
struct Viewport;
}  // namespace wm::spec

namespace wm::runner {

// "startUrl" and "allowHosts" always; "viewport", "locale", "timezone",
// "colorScheme", "geolocation" and "httpAuth" when set; "permissions" and
// "cookies" when not empty.
Json serialize_test_browser(const spec::ResolvedBrowser& browser);

// "width" and "height"; "deviceScaleFactor" when set; "mobile" only when true.
Json serialize_viewport(const spec::Viewport& viewport);

// An array of { "length", "line", "selector" } objects, in list order.
Json serialize_typed_values(const std::vector<TypedValue>& values);

}  // namespace wm::runner
