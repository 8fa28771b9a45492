#!/usr/bin/env bash
# `wendlectl agents` as a whole process against a loopback server holding 100
# (or PAGES) pages of 1,000 agents: the table and `-o json`, beside a curl | jq
# pipeline that fetches the same pages and prints the same columns
# (tab-separated, not aligned). Prints the median wall time and the peak
# resident memory of each (GNU time -v), the ratio of the pipeline's time to
# wendlectl's and the peak memory of `-o json` against the bytes it prints.
# With WENDLECTL_BEFORE set to another build, that build is measured in the
# same run (its output must be the same bytes).
#
#   bench/fleet/run.sh path/to/wendlectl path/to/bench_fleet_server [RUNS [PAGES]]
set -euo pipefail

bin=${1:?usage: run.sh WENDLECTL SERVER [RUNS]}
server_bin=${2:?usage: run.sh WENDLECTL SERVER [RUNS]}
runs=${3:-5}
pages=${4:-100}
before=${WENDLECTL_BEFORE:-}
source "$(dirname "$0")/../lib/loopback.sh"
require_tools curl jq /usr/bin/time bc

loopback_work

loopback_start "$work" "$server_bin" "$pages" 1000
loopback_env "$work"

# The pipeline: one curl and one jq per page; jq prints the next cursor first,
# then one line per agent with the table's columns.
cat >"$work/pipeline.sh" <<'PIPE'
#!/usr/bin/env bash
set -euo pipefail
filter='def t: if . == null or . == "" then "-" elif type == "boolean" then (if . then "yes" else "no" end) else tostring end;
  def rev: if (.revision | type) == "number" then "r\(.revision)" else "-" end;
  (.next_cursor // ""),
  (.items[] | [(.host_name | t), (.kind | t), (.version | t), (.health | t),
    ((.sync | t) + (if (.sync_reason | type) == "string" then " (\(.sync_reason))" else "" end)),
    (.desired | rev), (.applied | rev),
    ([if .pending_approval == true then "pending-approval" else empty end,
      if .quarantined == true then "quarantined" else empty end] | if length == 0 then "-" else join(",") end)]
   | @tsv)'
printf 'HOST\tKIND\tVERSION\tHEALTH\tSYNC\tDESIRED\tAPPLIED\tFLAGS\n'
exec "$JQ_PAGES" /api/v1/agents limit=1000 "$filter"
PIPE
chmod +x "$work/pipeline.sh"
export JQ_PAGES="$jq_pages"

measure table "$bin" agents
measure json "$bin" agents -o json
measure pipeline "$work/pipeline.sh"
if [[ -n $before ]]; then
  measure before_table "$before" agents
  measure before_json "$before" agents -o json
  for mode in table json; do
    cmp -s "$work/$mode.out" "$work/before_$mode.out" || { echo "run.sh: $before prints other bytes ($mode)" >&2; exit 1; }
  done
fi

if [[ ${lines[table]} != "${lines[pipeline]}" ]]; then
  echo "run.sh: wendlectl printed ${lines[table]} lines, the pipeline ${lines[pipeline]}" >&2
  exit 1
fi
if ! diff <(tail -n +2 "$work/table.out" | awk '{print $1}') <(tail -n +2 "$work/pipeline.out" | cut -f1) >/dev/null; then
  echo "run.sh: wendlectl and the pipeline list different hosts" >&2
  exit 1
fi

echo "$pages pages x 1,000 agents, $runs runs each (${lines[table]} table lines)"
report "wendlectl agents" table
report "wendlectl agents -o json" json
if [[ -n $before ]]; then
  report "before: agents" before_table
  report "before: agents -o json" before_json
fi
report "curl | jq (same columns)" pipeline
printf 'pipeline / wendlectl agents:         %.1fx\n' "$(echo "${median_s[pipeline]} / ${median_s[table]}" | bc -l)"
printf 'pipeline / wendlectl agents -o json: %.1fx\n' "$(echo "${median_s[pipeline]} / ${median_s[json]}" | bc -l)"
json_bytes=$(stat -c %s "$work/json.out")
printf 'agents -o json: peak RSS %.2fx the %.1f MiB it prints\n' \
  "$(echo "${peak_kb[json]} * 1024 / $json_bytes" | bc -l)" "$(echo "$json_bytes / 1048576" | bc -l)"
