#pragma once
// The JSON forms of a Test's browser settings, as requests carry them: the
// resolved settings (every parameter reference filled in) and a viewport.
// Objects are sorted maps, so members are written in byte order of their
// names; numbers that are not finite are written as null.

#include "wm/core/json_fwd.hpp"

namespace wm::spec {
struct ResolvedBrowser;
struct Viewport;
}  // namespace wm::spec

namespace wm::output {

// "startUrl" and "allowHosts" always; "viewport", "locale", "timezone",
// "colorScheme", "geolocation" and "httpAuth" when set; "permissions" and
// "cookies" when not empty.
Json serialize_test_browser(const spec::ResolvedBrowser& browser);

// "width" and "height"; "deviceScaleFactor" when set; "mobile" only when true.
Json serialize_viewport(const spec::Viewport& viewport);

}  // namespace wm::output
