#include "wm/runner/browser_bodies.hpp"

#include <cmath>

#include "wm/core/json.hpp"
#include "wm/spec/test_settings.hpp"

namespace wm::runner {

namespace {

Json number(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

Json texts(const std::vector<std::string>& list) {
    Json array = Json::array();
    for (const std::string& text : list) array.push_back(text);
    return array;
}

Json cookie_object(const spec::ResolvedCookie& cookie) {
    Json object = Json::object();
    object["name"] = cookie.name;
    object["value"] = cookie.value;
    if (cookie.domain) object["domain"] = *cookie.domain;
    object["path"] = cookie.path;
    object["secure"] = cookie.secure;
    object["httpOnly"] = cookie.http_only;
    object["sameSite"] = cookie.same_site;
    return object;
}

}  // namespace

Json serialize_viewport(const spec::Viewport& viewport) {
    Json object = Json::object();
    object["width"] = viewport.width;
    object["height"] = viewport.height;
    if (viewport.device_scale_factor) object["deviceScaleFactor"] = number(*viewport.device_scale_factor);
    if (viewport.mobile) object["mobile"] = true;
    return object;
}

Json serialize_test_browser(const spec::ResolvedBrowser& browser) {
    Json object = Json::object();
    object["startUrl"] = browser.start_url;
    object["allowHosts"] = texts(browser.allow_hosts);
    if (browser.viewport) object["viewport"] = serialize_viewport(*browser.viewport);
    if (browser.locale) object["locale"] = *browser.locale;
    if (browser.timezone) object["timezone"] = *browser.timezone;
    if (browser.color_scheme) object["colorScheme"] = *browser.color_scheme;
    if (!browser.permissions.empty()) object["permissions"] = texts(browser.permissions);
    if (const auto& where = browser.geolocation) {
        Json geolocation = Json::object();
        geolocation["latitude"] = number(where->latitude);
        geolocation["longitude"] = number(where->longitude);
        if (where->accuracy) geolocation["accuracy"] = number(*where->accuracy);
        object["geolocation"] = std::move(geolocation);
    }
    if (!browser.cookies.empty()) {
        Json cookies = Json::array();
        for (const spec::ResolvedCookie& cookie : browser.cookies) cookies.push_back(cookie_object(cookie));
        object["cookies"] = std::move(cookies);
    }
    if (const auto& auth = browser.http_auth) {
        Json http_auth = Json::object();
        http_auth["user"] = auth->user;
        http_auth["password"] = auth->password;
        http_auth["hosts"] = texts(auth->hosts);
        object["httpAuth"] = std::move(http_auth);
    }
    return object;
}

Json serialize_typed_values(const std::vector<TypedValue>& values) {
    Json array = Json::array();
    for (const TypedValue& value : values)
        array.push_back({{"length", value.length}, {"line", value.line}, {"selector", value.selector}});
    return array;
}

}  // namespace wm::runner
