#!/usr/bin/env bash
# Start-up cost of wendlectl as whole processes: `--version` (parses nothing
# beyond the root) and `commands --json` (builds and walks the whole grammar).
# Prints the median of each in milliseconds.
#
#   bench/startup/run.sh [path/to/wendlectl]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-${WENDLECTL:-$here/../../build/wendlectl}}
if [[ ! -x $bin ]]; then
  echo "run.sh: no wendlectl at $bin (pass its path as the first argument)" >&2
  exit 1
fi
command -v hyperfine >/dev/null || { echo "run.sh: hyperfine is not installed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

hyperfine --warmup 20 --min-runs 200 -N --export-json "$out/version.json" "$bin --version" >/dev/null
hyperfine --warmup 10 --min-runs 100 -N --export-json "$out/commands.json" "$bin commands --json" >/dev/null

median_ms() { jq -r '.results[0].median * 1000 | . * 1000 | round / 1000' "$1"; }
printf 'wendlectl --version        median %s ms\n' "$(median_ms "$out/version.json")"
printf 'wendlectl commands --json  median %s ms\n' "$(median_ms "$out/commands.json")"
