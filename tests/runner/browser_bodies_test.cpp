#include <gtest/gtest.h>

#include "wm/core/json.hpp"
#include "wm/runner/browser_bodies.hpp"
#include "wm/spec/test_settings.hpp"

namespace wm::runner {
namespace {

TEST(BrowserBodies, TypedValuesAreObjectsInListOrder) {
    const std::vector<TypedValue> values = {{9, R"({ css: "#user" })", 2}, {4, R"({ name: "E" })", 15}};
    EXPECT_EQ(json::to_compact(serialize_typed_values(values)),
              R"([{"length":2,"line":9,"selector":"{ css: \"#user\" }"},{"length":15,"line":4,"selector":"{ name: \"E\" }"}])");
    EXPECT_EQ(json::to_compact(serialize_typed_values({})), "[]");
}

TEST(BrowserBodies, BrowserSettingsHaveTheirOptionalMembersOnlyWhenSet) {
    spec::ResolvedBrowser plain;
    plain.start_url = "https://a";
    EXPECT_EQ(json::to_compact(serialize_test_browser(plain)), R"({"allowHosts":[],"startUrl":"https://a"})");

    spec::ResolvedBrowser full = plain;
    full.allow_hosts = {"b"};
    full.viewport = spec::Viewport{390, 844, 2.5, true};
    full.locale = "de";
    full.timezone = "Europe/Berlin";
    full.color_scheme = "dark";
    full.permissions = {"geolocation"};
    full.geolocation = spec::Geolocation{52.5, 13.4, std::nullopt};
    full.cookies = {spec::ResolvedCookie{"sid", "1", std::nullopt, "/", false, false, "Lax"}};
    full.http_auth = spec::ResolvedHttpAuth{"u", "pw-secret", {}};
    EXPECT_EQ(json::to_compact(serialize_test_browser(full)),
              R"({"allowHosts":["b"],"colorScheme":"dark",)"
              R"("cookies":[{"httpOnly":false,"name":"sid","path":"/","sameSite":"Lax","secure":false,"value":"1"}],)"
              R"("geolocation":{"latitude":52.5,"longitude":13.4},"httpAuth":{"hosts":[],"password":"pw-secret","user":"u"},)"
              R"("locale":"de","permissions":["geolocation"],"startUrl":"https://a","timezone":"Europe/Berlin",)"
              R"("viewport":{"deviceScaleFactor":2.5,"height":844,"mobile":true,"width":390}})");
    EXPECT_EQ(json::to_compact(serialize_viewport(spec::Viewport{1, 2, std::nullopt, false})),
              R"({"height":2,"width":1})");
}

}  // namespace
}  // namespace wm::runner
