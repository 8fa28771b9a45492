// The rules every document shares (name, owner, directory, labels), then its
// kind's rules.

#include <algorithm>
#include <array>
#include <string>

#include "kind_rules.hpp"
#include "wm/core/names.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/selector.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/validate.hpp"

namespace wm::spec {

namespace {

// In SpecKind order.
constexpr std::array<std::string_view, 21> kKindDirectories = {
    "layers/",        "routes/",           "secrets/",   "tests/",      "test-modules/",
    "monitors/",      "suites/",           "usage/",     "workloads/",  "policies/rollout/",
    "policies/approval/", "settings/",     "placements/", "templates/", "targets/",
    "pipelines/",     "attachments/",      "environments/", "destinations/", "streams/",
    "fabrics/",
};

void check_metadata(std::string_view file, const SpecDocument& document, Findings& findings) {
    const Metadata& metadata = document.metadata;
    std::string_view kind = spec_kind_name(document.kind);
    if (!is_valid_object_name(document.kind, metadata.name)) {
        add_finding(findings, file, "spec.invalid_name",
                    "invalid " + std::string(kind) + " name " + quoted(metadata.name), "metadata.name");
    }
    if (!is_team_slug(metadata.owner)) {
        add_finding(findings, file, "spec.invalid_owner", "owner " + quoted(metadata.owner) + " is not a team slug",
                    "metadata.owner");
    }
    std::string_view directory = kind_directory(document.kind);
    if (!file.starts_with(directory)) {
        add_finding(findings, file, "spec.wrong_directory",
                    "a " + std::string(kind) + " must live under " + std::string(directory));
    }
    for (const auto& [key, value] : metadata.labels) {
        if (!check_label_key(key) || !is_valid_label_value(value)) {
            add_finding(findings, file, "spec.invalid_label", "invalid label " + quoted(key), "metadata.labels");
        }
    }
}

}  // namespace

std::string_view kind_directory(SpecKind kind) { return kKindDirectories[ordinal(kind)]; }

std::vector<Diagnostic> validate_spec_document(std::string_view path, const SpecDocument& document) {
    Findings findings;
    check_metadata(path, document, findings);
    run_kind_rules(path, document, findings);
    return findings;
}

void sort_findings(std::vector<Diagnostic>& findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.message < b.message; });
}

}  // namespace wm::spec
