#pragma once
// What the recording import reads out of single steps of a Chrome DevTools
// Recorder recording: the asserted navigation, the recorded selectors as
// test-API selectors in order of preference, what kind of field a `change`
// step fills, and the texts derived from URLs. Nothing here fails: a key of
// the wrong JSON type counts as missing, unusable selectors are skipped and a
// URL that does not parse falls back to its own text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wm/core/json_fwd.hpp"
#include "wm/runner/ui_selector.hpp"

namespace wm::runner {

// The first "navigation" entry of a step's assertedEvents.
struct NavigationAssertion {
    std::optional<std::string> url;    // none when missing or empty
    std::optional<std::string> title;  // trimmed; none when missing or blank
    bool operator==(const NavigationAssertion&) const = default;
};

std::optional<NavigationAssertion> read_navigation_assertion(const Json& step);

// One usable entry of a step's `selectors`.
struct SelectorCandidate {
    UiSelector selector;
    std::uint8_t preference = 0;  // 0 best, 5 worst
    std::string display;          // the recorded parts joined by " >> "
};

// One recorded selector: its parts, outermost shadow host first (at least
// one). A chain of two or more parts is a pierce selector of the last part;
// one part is read by its prefix (aria/, text/, xpath/, pierce/) or taken as
// CSS.
SelectorCandidate translate_recorded_selector(const std::vector<std::string>& parts);

// Every usable entry of the step's `selectors`, best first; equal
// preferences keep the recorded order.
std::vector<SelectorCandidate> step_selector_candidates(const Json& step);

// The classification of a `change` step (the import tries them in this order).
// A file input: the value begins with C:\fakepath\ (any ASCII case), or the
// selectors mention type="file" or type=file.
bool is_file_input(const Json& step);
// The file name of an upload value: after its last '\' or '/', trimmed; none
// when that is empty.
std::optional<std::string> upload_file_name(std::string_view value);
// Some recorded selector ends in a select element.
bool is_select_element(const Json& step);
// The selectors mention a password field, in one of several languages.
bool is_password_field(const Json& step);

// The host of an absolute URL (lower-case ASCII, IPv6 in brackets, no port);
// none when the text does not parse or has no host.
std::optional<std::string> url_host(std::string_view url);
// A page other than the main one: the origin of its URL followed by its path,
// or the text itself when it is no URL with a host.
std::string page_description(std::string_view target);
// A page's label: the title when there is one, else host and path of the URL
// (no scheme, port, query or fragment), else the URL text itself.
std::string page_label(const std::optional<std::string>& title, std::string_view url);

// The URL without its user name and password when it carries a password
// ("https://bob:pw@shop.example/" gives "https://shop.example/"); none when
// it has no password or does not parse.
std::optional<std::string> url_without_password(std::string_view url);

// A step as compact JSON in canonical form (object keys in byte order).
std::string step_json_text(const Json& step);

}  // namespace wm::runner
