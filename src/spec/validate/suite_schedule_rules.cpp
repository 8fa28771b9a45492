// Suite schedule and notify rules: the cron schedule and its time zone, and
// each notification's URL, outcomes, secret, repository and context.

#include <algorithm>
#include <array>
#include <string>

#include "run_checks.hpp"
#include "suite_rules.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/spec/cron.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/text_checks.hpp"

namespace wm::spec {

namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::array<std::string_view, 4> kOutcomes = {"passed", "failed", "error", "cancelled"};

bool holds_white_space_or_control(std::string_view text) {
    return unicode::has_white_space(text) || unicode::has_control(text);
}

// What stands between the scheme and the first "/", "?" or "#"; a scheme
// written twice ("https://https://h") counts once.
std::string_view url_host_part(std::string_view url) {
    while (url.starts_with(kHttps)) url.remove_prefix(kHttps.size());
    return url.substr(0, url.find_first_of("/?#"));
}

// "owner/repo": one slash between two non-empty parts, no blank or control.
bool is_github_repo(std::string_view repo) {
    auto slash = repo.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == repo.size()) return false;
    if (repo.find('/', slash + 1) != std::string_view::npos) return false;
    return !holds_white_space_or_control(repo);
}

bool is_gitlab_project(const std::optional<std::string>& repo) {
    return repo && !unicode::trim(*repo).empty() && !holds_white_space_or_control(*repo);
}

void check_notify_entry(std::string_view file, std::size_t i, const SuiteNotify& notify, Findings& findings) {
    std::string index = std::to_string(i);
    std::string at = "spec.notify." + index;
    if (notify.url.size() <= kHttps.size() || !notify.url.starts_with(kHttps) || unicode::has_control(notify.url)) {
        add_finding(findings, file, "suite.notify_url",
                    "notify." + index + ".url " + quoted(notify.url) + " must be an https:// URL", at + ".url");
    } else {
        std::string_view host = url_host_part(notify.url);
        if (host.empty() || holds_white_space_or_control(host)) {
            add_finding(findings, file, "suite.notify_url",
                        "notify." + index + ".url " + quoted(notify.url) + " has no host", at + ".url");
        }
    }
    for (const std::string& outcome : notify.on) {
        if (std::find(kOutcomes.begin(), kOutcomes.end(), outcome) == kOutcomes.end()) {
            add_finding(findings, file, "suite.notify_on",
                        "notify." + index + ".on: " + quoted(outcome) +
                            " is not \"passed\", \"failed\", \"error\" or \"cancelled\"",
                        at + ".on");
        }
    }
    if (notify.secret_ref && !is_word_identifier(*notify.secret_ref)) {
        add_finding(findings, file, "suite.notify_secret",
                    "notify." + index + ".secretRef " + quoted(*notify.secret_ref) + " is not a Secret name",
                    at + ".secretRef");
    }
    if (notify.kind == SuiteNotifyKind::Github) {
        if (!notify.repo) {
            add_finding(findings, file, "suite.notify_repo",
                        "notify." + index + ": github requires repo (\"owner/repo\")", at + ".repo");
        } else if (!is_github_repo(*notify.repo)) {
            add_finding(findings, file, "suite.notify_repo",
                        "notify." + index + ".repo " + quoted(*notify.repo) + " must be \"owner/repo\" for github",
                        at + ".repo");
        }
    } else if (notify.kind == SuiteNotifyKind::Gitlab && !is_gitlab_project(notify.repo)) {
        add_finding(findings, file, "suite.notify_repo",
                    "notify." + index + ": gitlab requires repo (project id or path)", at + ".repo");
    }
    if (notify.context && !is_printable_name(*notify.context)) {
        add_finding(findings, file, "suite.notify_context",
                    "notify." + index + ".context must be 1 to 128 printable characters", at + ".context");
    }
}

}  // namespace

void check_suite_schedule(std::string_view file, const Suite& suite, Findings& findings) {
    if (!suite.schedule) {
        if (suite.timezone) add_finding(findings, file, "suite.timezone", "timezone requires schedule", "spec.timezone");
    } else if (auto parsed = parse_cron_expression(*suite.schedule); !parsed) {
        add_finding(findings, file, "suite.schedule",
                    "invalid schedule " + quoted(*suite.schedule) + ": " + parsed.error().message(), "spec.schedule");
    }
    if (suite.timezone && !is_iana_time_zone(*suite.timezone)) {
        add_finding(findings, file, "suite.timezone",
                    "timezone " + quoted(*suite.timezone) + " is not an IANA time zone such as UTC or Europe/Berlin",
                    "spec.timezone");
    }
}

void check_suite_notify(std::string_view file, const Suite& suite, Findings& findings) {
    for (std::size_t i = 0; i < suite.notify.size(); ++i) check_notify_entry(file, i, suite.notify[i], findings);
}

}  // namespace wm::spec
