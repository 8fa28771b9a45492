#!/usr/bin/env bash
# `wendlectl agents` as a whole process against a loopback server holding 100
# pages of 1,000 agents: the table and `-o json`, beside a curl | jq pipeline
# that fetches the same pages and prints the same columns (tab-separated, not
# aligned). Prints the median wall time and the peak resident memory of each
# (GNU time -v) and the ratio of the pipeline's time to wendlectl's.
#
#   bench/fleet/run.sh path/to/wendlectl path/to/bench_fleet_server [RUNS]
set -euo pipefail

bin=${1:?usage: run.sh WENDLECTL SERVER [RUNS]}
server_bin=${2:?usage: run.sh WENDLECTL SERVER [RUNS]}
runs=${3:-5}
source "$(dirname "$0")/../lib/loopback.sh"
require_tools curl jq /usr/bin/time bc

loopback_work

loopback_start "$work" "$server_bin" 100 1000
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

if [[ ${lines[table]} != "${lines[pipeline]}" ]]; then
  echo "run.sh: wendlectl printed ${lines[table]} lines, the pipeline ${lines[pipeline]}" >&2
  exit 1
fi
if ! diff <(tail -n +2 "$work/table.out" | awk '{print $1}') <(tail -n +2 "$work/pipeline.out" | cut -f1) >/dev/null; then
  echo "run.sh: wendlectl and the pipeline list different hosts" >&2
  exit 1
fi

echo "100 pages x 1,000 agents, $runs runs each (${lines[table]} table lines)"
report "wendlectl agents" table
report "wendlectl agents -o json" json
report "curl | jq (same columns)" pipeline
printf 'pipeline / wendlectl agents:         %.1fx\n' "$(echo "${median_s[pipeline]} / ${median_s[table]}" | bc -l)"
printf 'pipeline / wendlectl agents -o json: %.1fx\n' "$(echo "${median_s[pipeline]} / ${median_s[json]}" | bc -l)"
