#!/usr/bin/env bash
# Start-up cost of wendlectl as whole processes: `--version` (parses nothing
# beyond the root), `--help`, `commands --json` (builds and walks the whole
# grammar) and `status` outside a working copy (an offline command that fails
# at once), beside a floor program that links the C++ runtime and ICU alone,
# `true` and `git --version` (and `gh --version` where gh is installed). With
# WENDLECTL_BEFORE set to another build, its `--version` is timed in the same
# run. Prints the median of each in milliseconds.
#
#   bench/startup/run.sh [path/to/wendlectl [path/to/bench_startup_floor]]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-${WENDLECTL:-$here/../../build/wendlectl}}
floor=${2:-$here/../../build/bench/startup/bench_startup_floor}
before=${WENDLECTL_BEFORE:-}
for program in "$bin" "$floor"; do
  if [[ ! -x $program ]]; then
    echo "run.sh: no program at $program (pass wendlectl and the floor program as arguments)" >&2
    exit 1
  fi
done
command -v hyperfine >/dev/null || { echo "run.sh: hyperfine is not installed" >&2; exit 1; }
command -v jq >/dev/null || { echo "run.sh: jq is not installed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$out/empty"

names=() commands=()
add() { names+=("$1"); commands+=("$2"); }
add "floor (libstdc++ and ICU)" "$floor"
add "true" "true"
add "git --version" "git --version"
command -v gh >/dev/null && add "gh --version" "gh --version"
add "wendlectl --version" "$bin --version"
[[ -n $before ]] && add "before: wendlectl --version" "$before --version"
add "wendlectl --help" "$bin --help"
add "wendlectl commands --json" "$bin commands --json"
# status exits with 1 outside a working copy.
add "wendlectl status (no working copy)" "$bin status"

for i in "${!commands[@]}"; do
  (cd "$out/empty" && hyperfine --warmup 20 --min-runs 200 -N -i --export-json "$out/$i.json" "${commands[$i]}" >/dev/null 2>&1)
done

median_ms() { jq -r '.results[0].median * 1000 | . * 1000 | round / 1000' "$1"; }
for i in "${!commands[@]}"; do
  printf '%-36s median %8s ms\n' "${names[$i]}" "$(median_ms "$out/$i.json")"
done
