// The canonical text of a whole document: top-level keys, [metadata], [spec]
// and their sections, with the fixed key orders of every record.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "wm/core/json.hpp"
#include "wm/spec/canonical.hpp"
#include "wm/spec/inline_value.hpp"
#include "writer.hpp"

namespace wm::spec {

namespace {

using canonical::TextSink;
using Order = std::span<const std::string_view>;

// --- key orders ---------------------------------------------------------------

constexpr std::string_view kLayer[] = {
    "precedence", "agentKind", "agentVersions", "routes", "selector", "tags", "tagsFromLabels", "upgradeTo",
    "useDefaults", "uses", "instances"
};
constexpr std::string_view kRoute[] = {"agentKind", "usableBy", "output"};
constexpr std::string_view kSecret[] = {"minAssurance", "grant", "constraints", "source", "allowInUnreviewed"};
constexpr std::string_view kTest[] = {
    "timeout", "selector", "environments", "browser", "desktop", "evidence", "secrets", "imports", "script",
    "params", "files"
};
constexpr std::string_view kTestModule[] = {"script"};
constexpr std::string_view kMonitor[] = {"test", "interval", "selector", "timeout", "environment", "params"};
constexpr std::string_view kSuite[] = {
    "tests", "testSelector", "setup", "teardown", "selector", "environment", "params", "matrix",
    "matrixExclude", "cases", "quarantine", "retries", "maxParallel", "failFast", "schedule", "timezone",
    "notify"
};
constexpr std::string_view kUsage[] = {"selector", "interval", "port", "apps", "web", "products"};
constexpr std::string_view kWorkload[] = {
    "connector", "agentKind", "version", "image", "replicas", "labels", "podAnnotations", "ports", "resources",
    "persistence", "volumes", "maxUnavailable", "nodeSelector", "tolerations", "priorityClassName",
    "topologySpread", "env", "podMonitor"
};
constexpr std::string_view kRolloutPolicy[] = {"appliesTo", "stages", "guardrails"};
constexpr std::string_view kApprovalPolicy[] = {"anyHost", "requireExternalRef", "externalRefPattern"};
constexpr std::string_view kSettings[] = {
    "projectedLabels", "hostTag", "watchInterval", "pollTimeout", "upgradeSourceUri", "heartbeat", "status",
    "metricLabels", "failedRunsKept", "passedRunsKept", "suiteRunsKept", "statusEvents", "agentLogs",
    "secretDeliveries", "artifactsUnreferenced", "silentAgents", "diagnostics", "defaultModel",
    "promptAddendum", "mcp", "labels", "requiredTags", "requiredAnyTags", "forbiddenTags",
    "forbiddenAlertLabels"
};
constexpr std::string_view kPlacement[] = {"among", "count", "spread", "label", "grace"};
constexpr std::string_view kTemplate[] = {"agentKind", "usableBy", "useTag", "params", "instances", "alerts"};
constexpr std::string_view kTargets[] = {"usableBy", "key", "attrs", "max", "limits", "source"};
constexpr std::string_view kPipeline[] = {
    "layer", "inputs", "source", "profile", "url", "username", "password", "usableBy", "senders"
};
constexpr std::string_view kAttachment[] = {
    "agentKind", "pipeline", "input", "selector", "measurements", "tagpass", "tagdrop", "enabled"
};
constexpr std::string_view kEnvironment[] = {"selector", "values"};
constexpr std::string_view kDestination[] = {
    "kind", "environment", "connection", "tenantFormat", "rings", "retentions", "tenantOverrides"
};
constexpr std::string_view kDataStream[] = {
    "fabric", "signal", "tenantPrefix", "facets", "producers", "hygiene", "identity", "metricPolicy",
    "logContract"
};
constexpr std::string_view kFabric[] = {"facets", "gateways", "stages", "classify", "routes", "mirrors", "tests"};

// The key order of `spec`, in SpecKind order.
constexpr std::array<Order, 21> kSpecOrders = {
    kLayer,     kRoute,        kSecret,          kTest,      kTestModule, kMonitor,      kSuite,
    kUsage,     kWorkload,     kRolloutPolicy,   kApprovalPolicy, kSettings, kPlacement, kTemplate,
    kTargets,   kPipeline,     kAttachment,      kEnvironment, kDestination, kDataStream, kFabric,
};

constexpr std::string_view kMetadata[] = {"name", "owner", "description", "labels"};
constexpr std::string_view kBrowser[] = {
    "startUrl", "allowHosts", "viewport", "locale", "timezone", "colorScheme", "permissions", "geolocation",
    "httpAuth", "cookies"
};
constexpr std::string_view kDesktop[] = {"app", "args", "allowHosts"};
constexpr std::string_view kUse[] = {"template", "with", "tags", "alertLabels", "notes"};
constexpr std::string_view kAlert[] = {"expr", "absent", "window", "for", "summary", "description", "labels"};
constexpr std::string_view kCase[] = {"name", "params"};
constexpr std::string_view kNotify[] = {"kind", "url", "on", "secretRef", "repo", "context"};
constexpr std::string_view kStage[] = {"name", "selector", "bakeTime"};
constexpr std::string_view kCookie[] = {"name", "value", "domain", "path", "secure", "httpOnly", "sameSite"};

// The key order of the sub-table at `path`.
Order table_order(const CommentPath& path) {
    if (path.size() == 2) {
        if (path[1] == "browser") return kBrowser;
        if (path[1] == "desktop") return kDesktop;
    }
    if (path.size() == 3) {
        if (path[1] == "uses") return kUse;
        if (path[1] == "alerts") return kAlert;
    }
    return {};
}

// The key order of the elements of the array of tables at `path`.
Order element_order(const CommentPath& path) {
    if (path.size() == 2 && path[0] == "spec") {
        if (path[1] == "cases") return kCase;
        if (path[1] == "notify") return kNotify;
    }
    if (!path.empty() && path.back() == "stages") return kStage;
    if (path.size() == 3 && path[1] == "browser" && path[2] == "cookies") return kCookie;
    return {};
}

bool child_compact(bool compact, std::string_view key) {
    return compact || key == "tags" || key == "with" || key == "output" || key == "options";
}

// --- output -----------------------------------------------------------------

// One empty line before what follows, unless the text is empty or already
// ends with one.
void separate(TextSink& out) {
    if (!out.empty() && !out.ends_with_blank_line()) out.append('\n');
}

void write_comment_lines(TextSink& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        out.append(line);
        out.append('\n');
    }
}

void write_leading(TextSink& out, const CommentPath& path, const canonical::CommentLookup& comments) {
    if (const auto* lines = comments.leading(path)) write_comment_lines(out, *lines);
}

void write_header(TextSink& out, const CommentPath& header_path, bool array) {
    out.append(array ? "[[" : "[");
    for (std::size_t i = 0; i < header_path.size(); ++i) {
        if (i > 0) out.append('.');
        canonical::append_key(out, header_path[i]);
    }
    out.append(array ? "]]\n" : "]\n");
}

// A table's entries in writing order with their placements.
struct TablePlan {
    struct Entry {
        std::string_view key;
        const Json* value;
        EntryPlacement placement;
    };
    std::vector<Entry> entries;
    bool has_plain = false;

    // A table gets its [header] when it is empty or writes at least one plain entry.
    bool needs_header() const { return entries.empty() || has_plain; }
};

TablePlan plan_table(const Json& table, Order order, const CommentPath& path, bool compact) {
    const Json::object_t& values = table.get_ref<const Json::object_t&>();
    TablePlan plan;
    std::vector<std::string_view> keys = ordered_table_keys(table, order);
    plan.entries.reserve(keys.size());
    for (std::string_view key : keys) {
        const Json& value = values.find(std::string(key))->second;
        EntryPlacement placement = place_entry(key, value, path, compact);
        plan.has_plain = plan.has_plain || placement != EntryPlacement::Section;
        plan.entries.push_back({key, &value, placement});
    }
    return plan;
}

// Pushes a segment for the life of the object.
class Segment {
public:
    Segment(CommentPath& path, std::string_view segment) : path_(path) { path_.emplace_back(segment); }
    ~Segment() { path_.pop_back(); }
    Segment(const Segment&) = delete;
    Segment& operator=(const Segment&) = delete;

private:
    CommentPath& path_;
};

}  // namespace

namespace canonical {

CommentLookup::CommentLookup(const SourceComments& comments) : comments_(comments) {
    for (const auto& [path, lines] : comments.leading) {
        if (!path.empty()) last_segments_.insert(path.back());
    }
    for (const auto& [path, line] : comments.end_of_line) {
        if (!path.empty()) last_segments_.insert(path.back());
    }
}

bool CommentLookup::may_have(const CommentPath& path) const {
    return !path.empty() && !last_segments_.empty() && last_segments_.contains(path.back());
}

const std::vector<std::string>* CommentLookup::leading(const CommentPath& path) const {
    if (!may_have(path)) return nullptr;
    auto it = comments_.leading.find(path);
    return it == comments_.leading.end() ? nullptr : &it->second;
}

const std::string* CommentLookup::end_of_line(const CommentPath& path) const {
    if (!may_have(path)) return nullptr;
    auto it = comments_.end_of_line.find(path);
    return it == comments_.end_of_line.end() ? nullptr : &it->second;
}

void write_entry_line(TextSink& out, const CommentPath& path, std::string_view key, const Json& value,
                      bool declaration, const CommentLookup& comments) {
    write_leading(out, path, comments);
    append_key(out, key);
    out.append(" = ");
    if (declaration) {
        append_inline_table_ordered(out, value, declaration_key_order());
    } else {
        append_inline_value(out, value);
    }
    if (const std::string* comment = comments.end_of_line(path)) {
        out.append("  ");
        out.append(*comment);
    }
    out.append('\n');
}

namespace {

void write_planned_body(TextSink& out, CommentPath& header_path, CommentPath& comment_path, const TablePlan& plan,
                        bool compact, const CommentLookup& comments) {
    for (const TablePlan::Entry& entry : plan.entries) {
        if (entry.placement == EntryPlacement::Section) continue;
        Segment here(comment_path, entry.key);
        write_entry_line(out, comment_path, entry.key, *entry.value, entry.placement == EntryPlacement::Declaration,
                         comments);
    }

    for (const TablePlan::Entry& entry : plan.entries) {
        if (entry.placement != EntryPlacement::Section) continue;
        bool compact_below = child_compact(compact, entry.key);
        Segment header(header_path, entry.key);
        Segment here(comment_path, entry.key);
        if (entry.value->is_object()) {
            TablePlan child = plan_table(*entry.value, table_order(comment_path), comment_path, compact_below);
            if (child.needs_header()) {
                separate(out);
                write_leading(out, comment_path, comments);
                write_header(out, header_path, false);
            } else {
                write_leading(out, comment_path, comments);
            }
            write_planned_body(out, header_path, comment_path, child, compact_below, comments);
            continue;
        }
        Order elements = element_order(comment_path);
        std::size_t index = 0;
        for (const Json& element : *entry.value) {
            Segment at(comment_path, std::to_string(index++));
            separate(out);
            write_leading(out, comment_path, comments);
            write_header(out, header_path, true);
            TablePlan plan = plan_table(element, elements, comment_path, compact_below);
            write_planned_body(out, header_path, comment_path, plan, compact_below, comments);
        }
    }
}

}  // namespace

void write_table_body(TextSink& out, CommentPath& header_path, CommentPath& comment_path, const Json& table,
                      Order order, bool compact, const CommentLookup& comments) {
    write_planned_body(out, header_path, comment_path, plan_table(table, order, comment_path, compact), compact,
                       comments);
}

// The whole document into a sink.
void write_document(TextSink& out, const Json& document, SpecKind kind, const SourceComments& source_comments) {
    if (!document.is_object()) return;
    const CommentLookup comments(source_comments);
    const Json::object_t& top = document.get_ref<const Json::object_t&>();
    CommentPath header_path;
    CommentPath comment_path;

    for (std::string_view key : {std::string_view("apiVersion"), std::string_view("kind")}) {
        auto it = top.find(std::string(key));
        if (it == top.end()) continue;
        Segment entry(comment_path, key);
        write_entry_line(out, comment_path, key, it->second, false, comments);
    }

    auto metadata = top.find("metadata");
    if (metadata != top.end() && metadata->second.is_object()) {
        Segment header(header_path, "metadata");
        Segment here(comment_path, "metadata");
        separate(out);
        write_leading(out, comment_path, comments);
        write_header(out, header_path, false);
        write_table_body(out, header_path, comment_path, metadata->second, kMetadata, false, comments);
    }

    auto spec = top.find("spec");
    if (spec != top.end() && spec->second.is_object()) {
        Segment header(header_path, "spec");
        Segment here(comment_path, "spec");
        TablePlan plan = plan_table(spec->second, kSpecOrders[ordinal(kind)], comment_path, false);
        separate(out);
        write_leading(out, comment_path, comments);
        if (plan.needs_header()) write_header(out, header_path, false);
        write_planned_body(out, header_path, comment_path, plan, false, comments);
    }

    if (!comments.trailing().empty()) {
        separate(out);
        write_comment_lines(out, comments.trailing());
    }
}

}  // namespace canonical

std::string write_canonical_document(const Json& document, SpecKind kind, const SourceComments& comments) {
    std::string text;
    canonical::TextSink sink(text);
    canonical::write_document(sink, document, kind, comments);
    return text;
}

}  // namespace wm::spec
