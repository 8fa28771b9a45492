#pragma once
// Yes-or-no tests of texts that a Workload puts into a Kubernetes pod
// manifest: names, quantities, downward-API field paths, resource fields,
// volume item paths and the pod annotations the connector keeps for itself.
// All comparisons are exact and case-sensitive, byte by byte.

#include <cstddef>
#include <string_view>

namespace wm::spec {

// The product's own annotation prefix; every pod annotation below it belongs
// to the connector.
inline constexpr std::string_view kProductAnnotationPrefix = "wendlemarch.io/";

// 1 to max_bytes bytes of a-z, 0-9 and "-", neither first nor last a "-".
bool is_dns_label(std::string_view text, std::size_t max_bytes);

// At most 253 bytes; every piece between dots at most 63 bytes of a-z, 0-9
// and "-", neither beginning nor ending with "-". Empty pieces pass, so the
// empty text and leading, trailing or doubled dots pass.
bool is_dns_name(std::string_view text);

// A Kubernetes quantity as the Workload rules accept it: a decimal number
// ([+-]? (digits [. digits*] | . digits) ([eE] [+-]? digits)?) that is zero
// or more and finite as a double, then nothing or one of the suffixes m, k,
// M, G, T, Ki, Mi, Gi, Ti (the suffix is the run of ASCII letters at the end).
bool is_quantity(std::string_view text);

// A key of a ConfigMap or Kubernetes Secret: 1 to 253 bytes of ASCII letters,
// digits, "-", "." and "_", and neither "." nor "..".
bool is_object_key(std::string_view key);

// The connector's own annotations (the product prefix) and the ones that
// change a pod's security profile (AppArmor, seccomp, OpenShift's SCC).
bool is_reserved_pod_annotation(std::string_view key);

// A pod field the downward API offers to an environment variable:
// metadata.name, metadata.namespace, metadata.uid, spec.nodeName,
// spec.serviceAccountName, status.hostIP(s), status.podIP(s), and
// metadata.labels['key'] or metadata.annotations['key'] (a key of one or
// more bytes without an apostrophe).
bool is_pod_field_path(std::string_view text);

// A pod metadata field for a downwardAPI volume item: metadata.labels,
// metadata.annotations, or a metadata.* field of is_pod_field_path.
bool is_volume_field_path(std::string_view text);

// limits.* or requests.* of cpu, memory or ephemeral-storage.
bool is_resource_field(std::string_view text);

// A relative path without empty or ".." pieces ("./x" and "a/./b" pass).
bool is_relative_volume_path(std::string_view path);

}  // namespace wm::spec
