#!/usr/bin/env bash
# Times the importers' YAML reader (wm-yaml: read the file, parse, build the
# spec values, count them) over a generated 5 MB collector configuration of
# 20,000 components, beside Python's yaml.load with the C loader
# (CSafeLoader, Debian's python3-yaml) on the same file. Both print the same
# count of values, which is checked. Goal: at least twice as fast as the peer.
#
#   bench/yaml/run.sh path/to/wm-yaml
set -euo pipefail

wm_yaml=${1:?path to wm-yaml}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for tool in hyperfine jq python3; do
  command -v $tool >/dev/null || { echo "run.sh: $tool is not installed" >&2; exit 1; }
done
python3 -c 'import yaml; yaml.CSafeLoader' || { echo "run.sh: python3-yaml with its C loader is needed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
file="$out/collector.yaml"
python3 "$here/generate.py" "$file" 20000
printf 'input: %s bytes\n' "$(stat -c %s "$file")"

ours=$("$wm_yaml" "$file" | sed 's/^[^:]*: //')
theirs=$(python3 "$here/peer.py" "$file" | sed 's/^[^:]*: //')
[[ $ours == "$theirs" ]] || { echo "run.sh: counts differ: $ours against $theirs" >&2; exit 1; }
echo "both read $ours"

hyperfine --warmup 1 --min-runs 10 -N --export-json "$out/t.json" \
  "$wm_yaml $file" "python3 $here/peer.py $file" >/dev/null
ms() { jq -r ".results[$1].median * 1000 | round" "$out/t.json"; }
ours_ms=$(ms 0)
peer_ms=$(ms 1)
ratio=$(jq -n "$peer_ms / $ours_ms * 100 | round / 100")
printf 'wm-yaml %s ms   PyYAML CSafeLoader %s ms   peer takes %s times as long\n' "$ours_ms" "$peer_ms" "$ratio"
/usr/bin/time -f 'peak memory, wm-yaml: %M KB' "$wm_yaml" "$file" >/dev/null
/usr/bin/time -f 'peak memory, PyYAML: %M KB' python3 "$here/peer.py" "$file" >/dev/null
