#!/usr/bin/env bash
# Times the Logstash configuration parser through wm-lscl over generated
# pipelines of 1 MB and 10 MB (plugins, conditionals three levels deep,
# hashes, arrays). Prints each median and the ratio of 10 MB to 1 MB (the
# goal: at most 12).
#
#   bench/lscl/run.sh path/to/wm-lscl path/to/wm-lscl-pipeline
#
# No peer runs beside it: Debian 12 ships no Logstash.
set -euo pipefail

wm_lscl=${1:?path to wm-lscl}
generate=${2:?path to wm-lscl-pipeline}
command -v hyperfine >/dev/null || { echo "run.sh: hyperfine is not installed" >&2; exit 1; }
command -v jq >/dev/null || { echo "run.sh: jq is not installed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

median_ms() { jq -r '.results[0].median * 1000 | . * 10 | round / 10' "$1"; }

for mb in 1 10; do
  "$generate" "$out/p$mb.conf" $(( mb * 1000000 ))
  "$wm_lscl" "$out/p$mb.conf"
  hyperfine --warmup 1 --min-runs 10 -N --export-json "$out/t$mb.json" "$wm_lscl $out/p$mb.conf" >/dev/null
done

small=$(median_ms "$out/t1.json")
large=$(median_ms "$out/t10.json")
ratio=$(jq -n "$large / $small * 10 | round / 10")
printf '1 MB %8s ms   10 MB %8s ms   ratio %s\n' "$small" "$large" "$ratio"
/usr/bin/time -f 'peak memory, 10 MB pipeline: %M KB' "$wm_lscl" "$out/p10.conf" >/dev/null
