#!/usr/bin/env bash
# Times wm-spec-check --root over a generated spec tree (2,000 files: layers
# with 20 instances, tests with 10 KiB scripts, suites, workloads) against
# the peer, Python's tomllib parse plus a tomli_w dump of the same files, and
# prints files per second and the ratio.
#
# Usage: bench/spec-validate/run.sh [WM_SPEC_CHECK]
#   WM_SPEC_CHECK defaults to build/bench/spec-check/wm-spec-check.
#   RUNS=N sets the timed runs per command (default 5); COUNT=N the files.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
tool=${1:-$root/build/bench/spec-check/wm-spec-check}
runs=${RUNS:-5}
count=${COUNT:-2000}

# The Debian interpreter, where python3-tomli-w installs.
python=/usr/bin/python3
[[ -x $python ]] || python=$(command -v python3)
for need in hyperfine jq; do
  command -v "$need" >/dev/null || { echo "run.sh: $need is required" >&2; exit 1; }
done
[[ -x $tool ]] || { echo "run.sh: no wm-spec-check at $tool (build it first)" >&2; exit 1; }
"$python" -c 'import tomllib, tomli_w' 2>/dev/null ||
  { echo "run.sh: $python lacks tomllib or tomli_w (package python3-tomli-w)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$python" "$here/generate.py" "$tmp/tree" "$count"
files=$(find "$tmp/tree" -name '*.toml' | wc -l)
bytes=$(du -sb "$tmp/tree" | cut -f1)

# Both sides must do the whole work: every file accepted, every file parsed.
"$tool" --root "$tmp/tree" >"$tmp/findings" ||
  { echo "run.sh: wm-spec-check refused generated files:" >&2; head -n 20 "$tmp/findings" >&2; exit 1; }
"$python" "$here/peer.py" "$tmp/tree" 2>/dev/null

jobs=$(nproc)
hyperfine -N --style basic --warmup 1 --runs "$runs" --export-json "$tmp/times.json" \
  -n "wm-spec-check --jobs $jobs" "$tool --jobs $jobs --root $tmp/tree" \
  -n "wm-spec-check --jobs 1" "$tool --jobs 1 --root $tmp/tree" \
  -n "tomllib+tomli_w" "$python $here/peer.py $tmp/tree" >&2

mean() { jq -r --arg n "$1" '.results[] | select(.command == $n) | .mean' "$tmp/times.json"; }
many=$(mean "wm-spec-check --jobs $jobs")
one=$(mean "wm-spec-check --jobs 1")
peer=$(mean "tomllib+tomli_w")
echo
echo "$files files, $bytes bytes, $(nproc) processors, load average $(cut -d' ' -f1 /proc/loadavg)"
awk -v f="$files" -v m="$many" -v o="$one" -v p="$peer" -v j="$jobs" 'BEGIN {
  printf "%-26s %10s %10s %12s\n", "command", "mean", "files/s", "vs peer"
  printf "%-26s %8.3f s %10.0f %11.1fx\n", "wm-spec-check --jobs " j, m, f / m, p / m
  printf "%-26s %8.3f s %10.0f %11.1fx\n", "wm-spec-check --jobs 1", o, f / o, p / o
  printf "%-26s %8.3f s %10.0f %12s\n", "tomllib+tomli_w", p, f / p, "1.0x"
  print "(goal: at least 4 times the files per second of the peer)"
}'
