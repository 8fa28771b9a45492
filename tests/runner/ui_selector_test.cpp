#include <gtest/gtest.h>

#include "wm/runner/ui_selector.hpp"

namespace wm::runner {
namespace {

TEST(UiSelector, WritesEachVariantAsItsObjectLiteral) {
    DesktopSelector settings;
    settings.window = "Settings";
    DesktopSelector ok;
    ok.name = "OK";
    ok.within = settings;
    DesktopSelector full;
    full.role = "r";
    full.name = "n";
    full.text = "t";
    full.automation_id = "a";
    full.class_name = "c";
    full.ocr = "o";
    full.window = "w";
    full.exact = true;

    ScopedSelector scoped_link;
    scoped_link.base = UiSelector(RoleSelector{"link", std::nullopt});
    scoped_link.frame = "checkout";
    scoped_link.exact = true;
    ScopedSelector scoped_within;
    scoped_within.base = UiSelector(TextSelector{"Buy"});
    scoped_within.within = UiSelector(CssSelector{"#cart"});

    const struct {
        UiSelector selector;
        const char* literal;
    } cases[] = {
        {RoleSelector{"button", "Save"}, R"({ role: "button", name: "Save" })"},
        {RoleSelector{std::nullopt, "Save"}, R"({ name: "Save" })"},
        {RoleSelector{}, "{  }"},
        {CssSelector{R"(input[name="q"])"}, R"({ css: "input[name=\"q\"]" })"},
        {XPathSelector{"//a\\b"}, R"({ xpath: "//a\\b" })"},
        {PierceSelector{".save"}, R"({ pierce: ".save" })"},
        // Line feed, tab and other controls escaped; non-ASCII, '/', DEL and
        // U+2028 written as they are.
        {TextSelector{"a\nb\t\x01\x1f/\x7f" "é\u2028"}, "{ text: \"a\\nb\\t\\u0001\\u001f/\x7f" "é\u2028\" }"},
        {ok, R"({ name: "OK", within: { window: "Settings" } })"},
        {full,
         R"({ role: "r", name: "n", text: "t", automationId: "a", className: "c", ocr: "o", window: "w", exact: true })"},
        {scoped_link, R"({ role: "link", frame: "checkout", exact: true })"},
        {scoped_within, R"({ text: "Buy", within: { css: "#cart" } })"},
        {ScopedSelector{}, "{  }"},
        {ImageSelector{"logo.png", 0.9}, R"({ image: "logo.png" })"},
        {ImageSelector{"logo.png", 0.95}, R"({ image: "logo.png", threshold: 0.95 })"},
        {ImageSelector{"logo.png", 1.0}, R"({ image: "logo.png", threshold: 1 })"},
        {ImageSelector{"logo.png", 1e-7}, R"({ image: "logo.png", threshold: 0.0000001 })"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.selector.fmt_display(), c.literal);
}

TEST(UiSelector, CopiesNestedSelectors) {
    ScopedSelector scoped;
    scoped.base = UiSelector(RoleSelector{"link", "Home"});
    UiSelector original(scoped);
    UiSelector copy = original;
    EXPECT_EQ(copy, original);
    original = UiSelector(CssSelector{"x"});
    EXPECT_EQ(copy.fmt_display(), R"({ role: "link", name: "Home" })");
}

}  // namespace
}  // namespace wm::runner
