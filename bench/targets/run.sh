#!/usr/bin/env bash
# `wendlectl targets show` as a whole process against a loopback server that
# answers one set of 100,000 targets with 8 attributes each, beside a
# curl | jq pipeline that fetches the same set and prints the same columns
# (KEY, ADDRESS, NAME and the attribute keys in byte order; tab-separated, not
# aligned). Prints the median wall time and the peak resident memory of each
# (GNU time -v) and the ratio of the pipeline's time to wendlectl's.
#
#   bench/targets/run.sh path/to/wendlectl path/to/bench_targets_server [RUNS] [TARGETS]
set -euo pipefail

bin=${1:?usage: run.sh WENDLECTL SERVER [RUNS] [TARGETS]}
server_bin=${2:?usage: run.sh WENDLECTL SERVER [RUNS] [TARGETS]}
runs=${3:-5}
targets=${4:-100000}
source "$(dirname "$0")/../lib/loopback.sh"
require_tools curl jq /usr/bin/time bc

loopback_work

loopback_start "$work" "$server_bin" "$targets"
loopback_env "$work"

# The pipeline: the attribute keys of every entry, sorted and unique, then a
# header and one line per target, "-" for what is missing and "" kept empty.
cat >"$work/pipeline.sh" <<'PIPE'
#!/usr/bin/env bash
set -euo pipefail
filter='def t: if . == null or . == "" then "-" elif type == "boolean" then (if . then "yes" else "no" end) else tostring end;
  (.targets // []) as $ts
  | ([$ts[] | (.attrs // {}) | keys[]] | unique) as $keys
  | (["KEY", "ADDRESS", "NAME"] + ($keys | map(ascii_upcase)) | @tsv),
    ($ts[] | . as $e
     | [(.key | t), (.address | t), (.name | t)]
       + [$keys[] as $k | ($e.attrs[$k] | if type == "string" then . else "-" end)]
     | @tsv)'
curl -sSf -H "authorization: Bearer $WENDLECTL_TOKEN" "$WENDLECTL_SERVER/api/v1/targets/edge" | jq -r "$filter"
PIPE
chmod +x "$work/pipeline.sh"

measure show "$bin" targets show edge
measure pipeline "$work/pipeline.sh"

# The table starts after the set's 8 field lines and the empty line; both
# outputs must hold the same cells.
if ! diff <(tail -n +10 "$work/show.out" | tr -s ' ' '\t') "$work/pipeline.out" >/dev/null; then
  echo "run.sh: wendlectl and the pipeline print different tables" >&2
  exit 1
fi

echo "one set of $targets targets x 8 attributes, $runs runs each"
report "wendlectl targets show" show
report "curl | jq (same columns)" pipeline
printf 'pipeline / wendlectl: %.2fx (goal: at least 1.0)\n' "$(echo "${median_s[pipeline]} / ${median_s[show]}" | bc -l)"
