#!/usr/bin/env bash
# Checks the Workload, Targets, Fabric, DataStream and Destination rules
# through wm-spec-check: whole files in, finding lines out.
# Usage: workload_rules.sh PATH/TO/wm-spec-check
set -uo pipefail
tool=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# doc KIND NAME SPEC_TOML: a document of the kind in the file $tmp/doc.toml.
doc() {
  printf 'apiVersion = "v1"\nkind = "%s"\n\n[metadata]\nname = "%s"\nowner = "ops"\n\n[spec]\n%s\n' "$1" "$2" "$3" \
    >"$tmp/doc.toml"
}

# lines SPEC_PATH: the tool's finding lines for $tmp/doc.toml; exit code in $code.
lines() {
  out=$("$tool" --as "$1" "$tmp/doc.toml")
  code=$?
}

# has_once NAME LINE: the output holds LINE exactly once.
has_once() {
  local n
  n=$(grep -cxF -- "$2" <<<"$out")
  [[ $code == 3 && $n == 1 ]] || fail "$1: want once: $2 (exit $code)
$out"
}

# exactly NAME EXIT OUTPUT
exactly() {
  [[ $code == "$2" && $out == "$3" ]] || fail "$1: exit $code
$out
want:
$3"
}

workload='connector = "eu-1.prod/observability"
agentKind = "vector"
version = "0.41.1"'
w=workloads/agg.toml

doc Workload agg "$workload"
lines $w
exactly "valid workload" 0 ''

doc Workload agg "$workload
ports = [{ name = \"logs\", port = 9000, routes = [{}, {}] }]"
lines $w
exactly "derived route names" 3 \
  "error [syntax] $w spec.ports: route name \"agg-logs\" must be a unique DNS label of at most 63 characters (workload.route)"

doc Workload agg "$workload
ports = [{ name = \"api\", port = 8686 }]
env = [{ name = \"LD_PRELOAD\", value = \"/x.so\" }]
volumes = [{ name = \"extra\", mountPath = \"/etc/vector/extra\", configMap = \"extra\" }]
resources = { requests = { memory = \"256MB\" } }
podAnnotations = { \"wendlemarch.io/x\" = \"1\" }
podMonitor = { port = \"api\", interval = \"30\" }"
lines $w
has_once "port" "error [syntax] $w spec.ports: port 8686 is not available (8686 is the Vector API's) (workload.port)"
has_once "env" "error [syntax] $w spec.env: env name \"LD_PRELOAD\": VECTOR_*, WENDLEMARCH_* and LD_* are reserved (workload.env)"
has_once "mount path" "error [syntax] $w spec.volumes: mountPath \"/etc/vector/extra\" must be absolute and outside /etc/vector, /var/lib/vector, /var/run/secrets, /tmp (workload.volume)"
has_once "resources" "error [syntax] $w spec.resources: memory = \"256MB\": cpu, memory or ephemeral-storage with a quantity (workload.resources)"
has_once "annotation" "error [syntax] $w spec.podAnnotations: annotation \"wendlemarch.io/x\" is the connector's or changes the pods' security profile (workload.pod_annotations)"
has_once "pod monitor" "error [syntax] $w spec.podMonitor.interval: podMonitor interval \"30\" is not a duration like 30s or 1m (workload.pod_monitor)"
[[ $(wc -l <<<"$out") == 6 ]] || fail "workload: six findings
$out"

t=targets/nets.toml
doc Targets nets 'source = { connection = "infoblox", object = "ipv4address", networks = ["10.0.0.0/33", "010.0.0.0/8", "10.0.0.0/-1", "10.0.0.0/+8", "10.0.0.0/08"] }
max = 20001'
lines $t
exactly "networks and max" 3 "error [syntax] $t spec.source.networks: \"010.0.0.0/8\" is not an IPv4 network in CIDR notation (targets.query)
error [syntax] $t spec.source.networks: \"10.0.0.0/-1\" is not an IPv4 network in CIDR notation (targets.query)
error [syntax] $t spec.source.networks: \"10.0.0.0/33\" is not an IPv4 network in CIDR notation (targets.query)
error [syntax] $t spec.max: max is 1 to 20000 (targets.max)"

f=fabrics/main.toml
doc Fabric main ''
lines $f
exactly "empty fabric" 3 "error [syntax] $f spec.routes: fabric needs at least one route (fabric.routes)"

doc Fabric main 'routes = [{ name = "a", target = { action = "discard" } }, { name = "b", target = { action = "discard" } }, { signal = "logs", continue = true, target = { destination = "loki-main" } }]'
lines $f
exactly "route display name" 3 "error [syntax] $f: route \"logs-to-loki-main-3\": continue = true requires fromStage (fabric.route_continue)"

s=streams/web.toml
doc DataStream web 'signal = "logs"
producers = [{ name = "web" }, { name = "web" }, { name = "web" }]'
lines $s
exactly "duplicate producers" 3 "error [syntax] $s spec.producers: duplicate producer name \"web\" (stream.producer_duplicate)
error [syntax] $s spec.producers: duplicate producer name \"web\" (stream.producer_duplicate)"

d=destinations/cloud.toml
doc Destination cloud 'kind = "grafana-cloud"
connection = "grafana"'
lines $d
exactly "grafana-cloud with a connection" 0 ''

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
