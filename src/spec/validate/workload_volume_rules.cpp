// A Workload's pod monitor, container resources, persistent storage and
// volumes: the monitor on a declared port, sizes that Kubernetes reads, and
// user volumes kept out of the directories the agent and the pod need.

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string>

#include "char_classes.hpp"
#include "workload_rules.hpp"
#include "wm/core/quoted.hpp"
#include "wm/core/unicode.hpp"
#include "wm/spec/diagnostic.hpp"
#include "wm/spec/kubernetes_checks.hpp"

namespace wm::spec::workload_rules {

namespace {

using NameSet = std::set<std::string, std::less<>>;

constexpr std::array<std::string_view, 4> kReservedMountDirectories = {"/etc/vector", "/var/lib/vector",
                                                                       "/var/run/secrets", "/tmp"};
constexpr std::string_view kReservedMountList = "/etc/vector, /var/lib/vector, /var/run/secrets, /tmp";
constexpr std::array<std::string_view, 4> kReservedVolumeNames = {"tmp", "data", "identity", "bootstrap"};

using char_classes::is_ascii_digit;

// The scrape durations a pod monitor takes: one or more groups of digits and
// a unit (ms, h, m or s), nothing else: no sign, fraction, space or bare number.
bool is_scrape_duration(std::string_view text) {
    std::size_t pos = 0;
    if (text.empty()) return false;
    while (pos < text.size()) {
        std::size_t digits = pos;
        while (pos < text.size() && is_ascii_digit(text[pos])) ++pos;
        if (pos == digits || pos == text.size()) return false;
        if (text.substr(pos, 2) == "ms") {
            pos += 2;
        } else if (text[pos] == 'h' || text[pos] == 'm' || text[pos] == 's') {
            ++pos;
        } else {
            return false;
        }
    }
    return true;
}

void check_pod_monitor(std::string_view file, const WorkloadPodMonitor& monitor, const NameSet& port_names,
                       Findings& findings) {
    if (!port_names.contains(monitor.port)) {
        add_finding(findings, file, "workload.pod_monitor",
                    "podMonitor port " + quoted(monitor.port) + " is not one of the Workload's ports",
                    "spec.podMonitor.port");
    }
    if (monitor.path && (monitor.path->empty() || monitor.path->front() != '/' || unicode::has_white_space(*monitor.path))) {
        add_finding(findings, file, "workload.pod_monitor", "podMonitor path is an absolute URL path",
                    "spec.podMonitor.path");
    }
    const std::pair<std::string_view, const std::optional<std::string>*> durations[] = {
        {"interval", &monitor.interval},
        {"scrapeTimeout", &monitor.scrape_timeout},
    };
    for (const auto& [key, value] : durations) {
        if (*value && !is_scrape_duration(**value)) {
            add_finding(findings, file, "workload.pod_monitor",
                        "podMonitor " + std::string(key) + " " + quoted(**value) + " is not a duration like 30s or 1m",
                        "spec.podMonitor." + std::string(key));
        }
    }
}

void check_resources(std::string_view file, const WorkloadResources& resources, Findings& findings) {
    for (const auto* table : {&resources.requests, &resources.limits}) {
        for (const auto& [key, value] : *table) {
            bool known = key == "cpu" || key == "memory" || key == "ephemeral-storage";
            if (!known || !is_quantity(value)) {
                add_finding(findings, file, "workload.resources",
                            key + " = " + quoted(value) + ": cpu, memory or ephemeral-storage with a quantity",
                            "spec.resources");
            }
        }
    }
}

void check_persistence(std::string_view file, const WorkloadPersistence& persistence, Findings& findings) {
    if (!is_quantity(persistence.size)) {
        add_finding(findings, file, "workload.persistence", "size " + quoted(persistence.size) + " is not a quantity",
                    "spec.persistence.size");
    }
    if (persistence.storage_class && !is_dns_name(*persistence.storage_class)) {
        add_finding(findings, file, "workload.persistence", "storageClass is a DNS name",
                    "spec.persistence.storageClass");
    }
}

std::optional<std::string> empty_dir_problem(const WorkloadEmptyDir& dir) {
    if (dir.size_limit && !is_quantity(*dir.size_limit)) return "emptyDir sizeLimit is not a quantity";
    if (dir.medium && *dir.medium != "Memory") return "emptyDir medium is Memory or left out";
    return std::nullopt;
}

std::optional<std::string> projected_problem(const WorkloadProjected& projected) {
    if (projected.sources.empty()) return "projected has no sources";
    for (const WorkloadProjection& source : projected.sources) {
        int given = source.config_map.has_value() + source.secret.has_value() + source.downward_api.has_value();
        if (given != 1) return "a projected source names exactly one of configMap, secret, downwardAPI";
        if (source.downward_api) {
            const auto& items = source.downward_api->items;
            bool ok = !items.empty() && std::all_of(items.begin(), items.end(), [](const WorkloadFieldPath& item) {
                return is_relative_volume_path(item.path) && is_volume_field_path(item.field_path);
            });
            if (!ok) {
                return "projected downwardAPI: relative paths and metadata fields (name, namespace, uid, labels, "
                       "annotations)";
            }
            continue;
        }
        const WorkloadProjectedObject& object = source.config_map ? *source.config_map : *source.secret;
        bool ok = is_dns_name(object.name) &&
                  std::all_of(object.items.begin(), object.items.end(), [](const WorkloadKeyPath& item) {
                      return is_object_key(item.key) && is_relative_volume_path(item.path);
                  });
        if (!ok) return "projected " + quoted(object.name) + ": an object name, keys and relative paths without ..";
    }
    return std::nullopt;
}

bool is_allowed_mount_path(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.find("..") != std::string_view::npos) return false;
    return std::none_of(kReservedMountDirectories.begin(), kReservedMountDirectories.end(), [&](std::string_view dir) {
        return path == dir || (path.starts_with(dir) && path[dir.size()] == '/');
    });
}

void check_volume(std::string_view file, const WorkloadVolume& volume, NameSet& volume_names, Findings& findings) {
    auto add = [&](std::string message) {
        add_finding(findings, file, "workload.volume", std::move(message), "spec.volumes");
    };
    std::string name = quoted(volume.name);
    bool reserved = std::find(kReservedVolumeNames.begin(), kReservedVolumeNames.end(), volume.name) !=
                    kReservedVolumeNames.end();
    if (!is_dns_label(volume.name, 63) || reserved || !volume_names.insert(volume.name).second) {
        add("volume name " + name + " is reserved, repeated or no DNS label");
    }
    int sources = volume.config_map.has_value() + volume.secret.has_value() +
                  volume.persistent_volume_claim.has_value() + volume.empty_dir.has_value() +
                  volume.projected.has_value();
    if (sources != 1) {
        add("volume " + name + " names exactly one of configMap, secret, persistentVolumeClaim, emptyDir, projected");
    }
    std::optional<std::string> problem;
    if (volume.empty_dir) problem = empty_dir_problem(*volume.empty_dir);
    if (!problem && volume.projected) problem = projected_problem(*volume.projected);
    if (problem) add("volume " + name + ": " + *problem);
    for (const auto* object : {&volume.config_map, &volume.secret, &volume.persistent_volume_claim}) {
        if (*object && !is_dns_name(**object)) {
            add("volume " + name + ": the object is a DNS name");
            break;
        }
    }
    if (!is_allowed_mount_path(volume.mount_path)) {
        add("mountPath " + quoted(volume.mount_path) + " must be absolute and outside " + std::string(kReservedMountList));
    }
}

}  // namespace

void check_storage_and_monitoring(std::string_view file, const Workload& workload, const NameSet& port_names,
                                  Findings& findings) {
    if (workload.pod_monitor) check_pod_monitor(file, *workload.pod_monitor, port_names, findings);
    if (workload.resources) check_resources(file, *workload.resources, findings);
    if (workload.persistence) check_persistence(file, *workload.persistence, findings);
    NameSet volume_names;
    for (const WorkloadVolume& volume : workload.volumes) check_volume(file, volume, volume_names, findings);
}

}  // namespace wm::spec::workload_rules
