#!/usr/bin/env bash
# Times `wendlectl mib` over generated corpora of 20 and 200
# modules (50 tables of 20 columns each): the JSON listing of every object,
# and Telegraf options for everything under enterprises. Prints each median
# and the ratio of 200 to 20 modules (the goal: at most 12).
#
#   bench/mib/run.sh path/to/wendlectl path/to/wm-mib-corpus
#
# No peer runs beside it: net-snmp's snmptranslate cannot load these files
# offline without the IETF base modules, which Debian main does not ship.
set -euo pipefail

wendlectl=${1:?path to wendlectl}
wm_mib="$wendlectl mib"
corpus=${2:?path to wm-mib-corpus}
command -v hyperfine >/dev/null || { echo "run.sh: hyperfine is not installed" >&2; exit 1; }
command -v jq >/dev/null || { echo "run.sh: jq is not installed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

median_ms() { jq -r '.results[0].median * 1000 | . * 10 | round / 10' "$1"; }

for n in 20 200; do
  "$corpus" "$out/c$n" "$n"
  files=$(printf '%s ' "$out/c$n"/*.txt)
  bytes=$(cat "$out/c$n"/*.txt | wc -c)
  printf 'corpus %3d modules: %s MB\n' "$n" "$(( bytes / 1000000 ))"
  runs=10; [[ $n -eq 200 ]] && runs=5
  hyperfine --warmup 1 --min-runs "$runs" -N --export-json "$out/json$n.json" \
    "$wm_mib -o json $files" >/dev/null
  hyperfine --warmup 1 --min-runs "$runs" -N --export-json "$out/telegraf$n.json" \
    "$wm_mib --telegraf --object enterprises $files" >/dev/null
done

for kind in json telegraf; do
  small=$(median_ms "$out/${kind}20.json")
  large=$(median_ms "$out/${kind}200.json")
  ratio=$(jq -n "$large / $small * 10 | round / 10")
  printf '%-9s 20 modules %8s ms   200 modules %8s ms   ratio %s\n' "$kind" "$small" "$large" "$ratio"
done
/usr/bin/time -f 'peak memory, -o json over 200 modules: %M KB' "$wendlectl" mib -o json "$out/c200"/*.txt >/dev/null
