#!/usr/bin/env bash
# `wendlectl audit events` as a whole process against a loopback server
# holding 100 pages of 1,000 audit events: the table and `-o json`, beside a
# curl | jq pipeline that fetches the same pages and prints the same columns
# (cells by the same rules, tab-separated, not aligned). Prints the median wall
# time and the peak resident memory of each (GNU time -v) and the ratio of the
# pipeline's time to wendlectl's; fails when the two print different rows.
#
#   bench/audit/run.sh path/to/wendlectl path/to/bench_audit_server [RUNS]
set -euo pipefail

bin=${1:?usage: run.sh WENDLECTL SERVER [RUNS]}
server_bin=${2:?usage: run.sh WENDLECTL SERVER [RUNS]}
runs=${3:-5}
source "$(dirname "${BASH_SOURCE[0]}")/../lib/loopback.sh"
require_tools curl jq /usr/bin/time bc

loopback_work
loopback_start "$work" "$server_bin" 100 1000
loopback_env "$work"

# The pipeline: one curl and one jq per page; jq prints the next cursor first,
# then one line per event with the table's columns.
cat >"$work/pipeline.sh" <<'PIPE'
#!/usr/bin/env bash
set -euo pipefail
filter='def t: if . == null then "-"
    elif type == "string" then (if . == "" then "-" else . end)
    elif type == "boolean" then (if . then "yes" else "no" end)
    elif type == "number" then tostring
    elif type == "array" then (if length == 0 then "-" else map(t) | join(",") end)
    elif length == 0 then "-"
    elif (.display_name | type) == "string" then .display_name
    else to_entries | sort_by(.key) | map("\(.key)=\(.value | t)") | join(",") end;
  (.next_cursor // ""),
  (.items[] | [(.seq | t), (.ts | t), (.actor_id | t), (.action | t), (.object_kind | t), (.object_id | t),
               (.details | t)] | @tsv)'
printf 'SEQ\tTIME\tACTOR\tACTION\tOBJECT\tID\tDETAILS\n'
exec "$JQ_PAGES" /api/v1/audit/events limit=1000 "$filter"
PIPE
chmod +x "$work/pipeline.sh"
export JQ_PAGES="$jq_pages"

measure table "$bin" audit events
measure json "$bin" audit events -o json
measure pipeline "$work/pipeline.sh"

if [[ ${lines[table]} != "${lines[pipeline]}" ]]; then
  echo "run.sh: wendlectl printed ${lines[table]} lines, the pipeline ${lines[pipeline]}" >&2
  exit 1
fi
# The same rows, cell by cell.
same_rows table pipeline

echo "100 pages x 1,000 audit events, $runs runs each (${lines[table]} table lines)"
report "wendlectl audit events" table
report "wendlectl audit events -o json" json
report "curl | jq (same columns)" pipeline
printf 'pipeline / wendlectl audit events:         %.1fx\n' "$(echo "${median_s[pipeline]} / ${median_s[table]}" | bc -l)"
printf 'pipeline / wendlectl audit events -o json: %.1fx\n' "$(echo "${median_s[pipeline]} / ${median_s[json]}" | bc -l)"
