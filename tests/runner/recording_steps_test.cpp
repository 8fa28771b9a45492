#include <gtest/gtest.h>

#include "recording_fixture.hpp"
#include "wm/core/json.hpp"
#include "wm/runner/recording_steps.hpp"

namespace wm::runner {
namespace {

TEST(RecordedSelector, TranslatesByPrefixAndChainLength) {
    const struct {
        std::vector<std::string> parts;
        UiSelector selector;
        int preference;
        const char* display;
    } cases[] = {
        {{R"(aria/Save[role="button"])"}, RoleSelector{"button", "Save"}, 0, R"(aria/Save[role="button"])"},
        {{R"(aria/[role="dialog"])"}, RoleSelector{"dialog", std::nullopt}, 0, R"(aria/[role="dialog"])"},
        {{"aria/Close"}, RoleSelector{std::nullopt, "Close"}, 0, "aria/Close"},
        // The last marker counts; a marker overlapping the closing pair is no role.
        {{R"(aria/a[role="b"][role="c"])"}, RoleSelector{"c", R"(a[role="b"])"}, 0, R"(aria/a[role="b"][role="c"])"},
        {{R"(aria/x[role="])"}, RoleSelector{std::nullopt, R"(x[role="])"}, 0, R"(aria/x[role="])"},
        {{"aria/"}, CssSelector{"aria/"}, 5, "aria/"},
        {{"text/"}, TextSelector{""}, 1, "text/"},
        {{"text/Buy now"}, TextSelector{"Buy now"}, 1, "text/Buy now"},
        {{"xpath///form/button"}, XPathSelector{"//form/button"}, 3, "xpath///form/button"},
        {{"pierce/.save"}, PierceSelector{".save"}, 3, "pierce/.save"},
        {{"Aria/x"}, CssSelector{"Aria/x"}, 2, "Aria/x"},
        {{"#id"}, CssSelector{"#id"}, 2, "#id"},
        {{"shop-app", "pierce/.save"}, PierceSelector{".save"}, 4, "shop-app >> pierce/.save"},
        {{"a", "b", "#c"}, PierceSelector{"#c"}, 4, "a >> b >> #c"},
    };
    for (const auto& c : cases) {
        SelectorCandidate candidate = translate_recorded_selector(c.parts);
        EXPECT_EQ(candidate.selector, c.selector) << c.display;
        EXPECT_EQ(candidate.preference, c.preference) << c.display;
        EXPECT_EQ(candidate.display, c.display);
    }
}

TEST(RecordedSelector, OrdersCandidatesByPreferenceKeepingRecordedOrder) {
    Json step = parse_fixture(R"({"selectors": [
        ["xpath///button"], ["aria/"], "#first", {"css": "#object"}, 7, [1, null], [],
        ["host", "pierce/.x"], ["#second"], [7, "aria/Save[role=\"button\"]"]]})");
    std::vector<std::string> displays;
    for (const SelectorCandidate& c : step_selector_candidates(step)) displays.push_back(c.display);
    // [7, "aria/..."] keeps its one text part.
    EXPECT_EQ(displays, (std::vector<std::string>{R"(aria/Save[role="button"])", "#first", "#second",
                                                  "xpath///button", "host >> pierce/.x", "aria/"}));
    EXPECT_TRUE(step_selector_candidates(parse_fixture(R"({"selectors": "#x"})")).empty());
}

TEST(RecordedStep, ReadsTheFirstNavigationAssertion) {
    EXPECT_EQ(read_navigation_assertion(parse_fixture(R"({"assertedEvents": [
        {"type": "click"},
        {"type": "navigation", "url": "https://a.example/x", "title": "  Cart \u3000"},
        {"type": "navigation", "url": "https://b.example/"}]})")),
              (NavigationAssertion{"https://a.example/x", "Cart"}));
    // Blank title and empty url count as missing; the entry still asserts.
    EXPECT_EQ(read_navigation_assertion(
                  parse_fixture(R"({"assertedEvents": [{"type": "navigation", "url": "", "title": " "}]})")),
              NavigationAssertion{});
    EXPECT_EQ(read_navigation_assertion(parse_fixture(R"({"assertedEvents": [{"type": "Navigation"}]})")),
              std::nullopt);
    EXPECT_EQ(read_navigation_assertion(parse_fixture(R"({"assertedEvents": {"type": "navigation"}})")), std::nullopt);
    EXPECT_EQ(read_navigation_assertion(parse_fixture(R"({})")), std::nullopt);
}

TEST(ChangeStep, RecognisesFileInputs) {
    const struct {
        const char* step;
        bool file;
    } cases[] = {
        {R"({"value": "c:\\FAKEPATH\\Report 1.pdf"})", true},
        {R"({"value": "C:\\fakepath\\"})", true},
        {R"({"value": "C:\\fakepath"})", false},
        {R"({"value": "x", "selectors": [["input[type=\"file\"]"]]})", true},
        {R"({"value": "x", "selectors": [["INPUT[TYPE=FILE]"]]})", true},
        {R"({"value": "x", "selectors": [["input[type=\"text\"]"]]})", false},
        {R"({"value": 5})", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_file_input(parse_fixture(c.step)), c.file) << c.step;

    EXPECT_EQ(upload_file_name("c:\\FAKEPATH\\Report 1.pdf"), "Report 1.pdf");
    EXPECT_EQ(upload_file_name("/home/me/ data.csv "), "data.csv");
    EXPECT_EQ(upload_file_name("plain.txt"), "plain.txt");
    EXPECT_EQ(upload_file_name("C:\\fakepath\\"), std::nullopt);
    EXPECT_EQ(upload_file_name("C:\\fakepath\\  "), std::nullopt);
}

TEST(ChangeStep, RecognisesSelectElements) {
    const struct {
        const char* selector;
        bool select;
    } cases[] = {
        {"select", true},
        {"form > select.big", true},
        {"div select#country", true},
        {"select:nth-of-type(2)", true},
        {"ul ~ select[name=x]", true},
        {"xpath///form/select[2]", true},
        {"xpath///form/select", true},
        {"select-box", false},
        {".select", false},
        {"Select", false},
        {"xpath///select/option", false},
        {"aria/select", false},
        {"pierce/select", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_select_element(Json{{"selectors", Json::array({c.selector})}}), c.select) << c.selector;
        // An array entry counts by its last text.
        EXPECT_EQ(is_select_element(Json{{"selectors", Json::array({Json::array({"host", c.selector})})}}), c.select)
            << c.selector;
    }
    EXPECT_FALSE(is_select_element(parse_fixture(R"({"selectors": [["select", 7], {"css": "select"}]})")));
}

TEST(ChangeStep, RecognisesPasswordFieldsByTheirSelectors) {
    const struct {
        const char* step;
        bool password;
    } cases[] = {
        {R"({"selectors": [["aria/Passwort"]]})", true},
        {R"({"selectors": [["#user-PWD"]]})", true},
        {R"({"selectors": [["aria/CONTRASEÑA"]]})", true},
        {R"({"selectors": [["aria/Mot de passe"]]})", true},
        {R"({"selectors": [{"css": "#password"}]})", true},
        {R"({"selectors": [["#user"]], "value": "password"})", false},
        {R"({"value": "x"})", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_password_field(parse_fixture(c.step)), c.password) << c.step;
}

TEST(RecordedUrl, DerivesHostsDescriptionsAndLabels) {
    EXPECT_EQ(url_host("https://Shop.Example:8443/a/b"), "shop.example");
    EXPECT_EQ(url_host("http://[::1]:8080/"), "[::1]");
    EXPECT_EQ(url_host("https://bücher.example/"), "xn--bcher-kva.example");
    EXPECT_EQ(url_host("data:text/html,hi"), std::nullopt);
    EXPECT_EQ(url_host("file:///tmp/x"), std::nullopt);
    EXPECT_EQ(url_host("/relative/path"), std::nullopt);

    EXPECT_EQ(page_description("https://Shop.Example:8443/a/b?q=1#f"), "https://shop.example:8443/a/b");
    EXPECT_EQ(page_description("https://shop.example:443"), "https://shop.example/");
    EXPECT_EQ(page_description("about:blank"), "about:blank");
    EXPECT_EQ(page_description("popup-7"), "popup-7");

    EXPECT_EQ(page_label("Checkout", "https://shop.example/cart"), "Checkout");
    EXPECT_EQ(page_label(std::nullopt, "https://Shop.Example:8443/a/b?q=1#f"), "shop.example/a/b");
    EXPECT_EQ(page_label(std::nullopt, "data:text/html,hi"), "text/html,hi");
    EXPECT_EQ(page_label(std::nullopt, "not a url"), "not a url");
}

TEST(RecordedStep, JsonTextIsCanonicalAndCompact) {
    EXPECT_EQ(step_json_text(parse_fixture(R"({"type": "x", "b": [1, {"z": "\u00e9\n", "a": null}], "B": 1.5})")),
              "{\"B\":1.5,\"b\":[1,{\"a\":null,\"z\":\"é\\n\"}],\"type\":\"x\"}");
}

}  // namespace
}  // namespace wm::runner
