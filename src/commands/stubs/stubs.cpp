// Placeholders of the command families that are not part of this build: the
// rows of their commands (paths, about texts, effects and, where it is known
// already, the grammar), each run by run_unavailable. Building a family means
// deleting its placeholder here and defining the same function in the
// family's folder.

#include "wm/commands/families.hpp"

namespace wm::commands {

namespace {

constexpr auto LocalRead = CommandEffect::LocalRead;
constexpr auto LocalStage = CommandEffect::LocalStage;
constexpr auto RemoteRead = CommandEffect::RemoteRead;
constexpr auto RemoteStage = CommandEffect::RemoteStage;
constexpr auto RemoteRun = CommandEffect::RemoteRun;
constexpr auto RemoteWrite = CommandEffect::RemoteWrite;

// A command of a placeholder family.
constexpr CommandRow unavailable(std::string_view path, std::string_view about, CommandEffect effect,
                                 Grammar grammar = nullptr) {
    return {path, about, effect, grammar, &run_unavailable};
}

}  // namespace

Family changeset_family() {
    static constexpr CommandRow kRows[] = {
        group("changeset", "Change sets"),
        unavailable("changeset submit", "Create or update the change set from the overlay, validate it and submit it for review", RemoteStage),
        unavailable("changeset validate", "Validate the current digest without submitting", RemoteStage),
        unavailable("changeset revert", "Create a draft that undoes revision REV", RemoteStage),
        unavailable("changeset list", "Change sets", RemoteRead),
        unavailable("changeset show", "State, approval, validation, impact, requirements, reviews", RemoteRead),
        unavailable("changeset review", "Review the current digest", RemoteWrite),
        unavailable("changeset merge", "Merge; --rollout starts a rollout for each affected agent kind without an active one", RemoteWrite),
        unavailable("changeset close", "Close without merging", RemoteWrite),
    };
    return kRows;
}

Family suite_family() {
    static constexpr CommandRow kRows[] = {
        group("suite", "Suites and suite runs: a set of tests run once, now, a case per test"),
        unavailable("suite list", "Suites of the head revision with their test patterns", RemoteRead),
        unavailable("suite show", "A suite with the tests it resolves to and its latest runs", RemoteRead),
        unavailable("suite run", "Run a suite, or tests named with --test, once; waits and prints each case", RemoteRun),
        unavailable("suite runs", "Suite runs, newest first", RemoteRead),
        unavailable("suite run-show", "A suite run with its cases, tries and the comparison with the previous run; --junit writes its JUnit XML, --report its HTML audit report, --evidence the evidence of failed tries", RemoteRead),
        unavailable("suite cancel", "Cancel a suite run: queued cases at once, claimed ones by their runners", RemoteRun),
    };
    return kRows;
}

Family trust_anchor_family() {
    static constexpr CommandRow kRows[] = {
        group("trust-anchor", "Trust anchors"),
        unavailable("trust-anchor list", "Trust anchors", RemoteRead),
        unavailable("trust-anchor create", "Add a trust anchor", RemoteWrite),
        unavailable("trust-anchor delete", "Delete a trust anchor", RemoteWrite),
    };
    return kRows;
}

Family zone_family() {
    static constexpr CommandRow kRows[] = {
        group("zone", "Network zones"),
        unavailable("zone list", "Network zones", RemoteRead),
        unavailable("zone create", "Create a zone: CIDR KEY=VALUE\u2026", RemoteWrite),
        unavailable("zone delete", "Delete a zone", RemoteWrite),
    };
    return kRows;
}

Family audit_family() {
    static constexpr CommandRow kRows[] = {
        group("audit", "Audit chain and export"),
        unavailable("audit events", "Audit events", RemoteRead),
        group("audit sink", "Audit sinks"),
        unavailable("audit sink list", "Audit sinks", RemoteRead),
        unavailable("audit sink create", "Create a sink from a JSON file (kind, config, credential, start_after_seq)", RemoteWrite),
        unavailable("audit sink update", "Update a sink from a JSON file", RemoteWrite),
        unavailable("audit sink delete", "Delete a sink", RemoteWrite),
    };
    return kRows;
}

Family assistant_family() {
    static constexpr CommandRow kRows[] = {
        group("assistant", "Assistant settings"),
        group("assistant providers", "LLM providers"),
        unavailable("assistant providers get", "The providers", RemoteRead),
        unavailable("assistant providers set", "Replace the provider list from a JSON file ({\"items\": [...]})", RemoteWrite),
    };
    return kRows;
}

Family tenant_family() {
    static constexpr CommandRow kRows[] = {
        group("tenant", "The tenant"),
        unavailable("tenant show", "Limits and usage", RemoteRead),
    };
    return kRows;
}

Family platform_family() {
    static constexpr CommandRow kRows[] = {
        group("platform", "Platform administration (platform admins)"),
        group("platform tenant", "Tenants"),
        unavailable("platform tenant list", "Tenants", RemoteRead),
        unavailable("platform tenant show", "A tenant", RemoteRead),
        unavailable("platform tenant update", "Update a tenant (JSON patch body from a file)", RemoteWrite),
        unavailable("platform tenant delete", "Delete a tenant", RemoteWrite),
        group("platform catalog", "Catalog bundles"),
        unavailable("platform catalog import", "Import a signed catalog bundle", RemoteWrite),
        unavailable("platform audit", "Platform audit events", RemoteRead),
    };
    return kRows;
}

}  // namespace wm::commands
