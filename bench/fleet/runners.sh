#!/usr/bin/env bash
# `wendlectl runner list --group pool` as a whole process against a loopback
# server holding 20 pages of 1,000 runners, beside a curl | jq pipeline that
# fetches the same pages and prints the same rows (cells by the same rules,
# tab-separated, not aligned) in the same order. Prints the median wall time
# and the peak resident memory of each (GNU time -v) and the ratio of the
# pipeline's time to wendlectl's; fails when the two order the runners
# differently. With WENDLECTL_BEFORE set to another build, that build is
# measured in the same run (its output must be the same bytes).
#
#   bench/fleet/runners.sh path/to/wendlectl path/to/bench_fleet_server [RUNS]
set -euo pipefail

bin=${1:?usage: run.sh WENDLECTL SERVER [RUNS]}
server_bin=${2:?usage: run.sh WENDLECTL SERVER [RUNS]}
runs=${3:-5}
before=${WENDLECTL_BEFORE:-}
source "$(dirname "${BASH_SOURCE[0]}")/../lib/loopback.sh"
require_tools curl jq /usr/bin/time bc
loopback_work
loopback_start "$work" "$server_bin" 20 1000 runners
loopback_env "$work"

# The pipeline: one curl per page (jq reads the next cursor), then one jq over
# every page that builds the rows and sorts them: pool "-" (or none) last,
# pools in code point order, then the cells.
cat >"$work/pipeline.sh" <<'PIPE'
#!/usr/bin/env bash
set -euo pipefail
pages="$PIPE_WORK/pages"
rm -rf "$pages"; mkdir -p "$pages"
cursor= n=0
while :; do
  query="kind=wendlemarch-agent&limit=1000"
  [[ -n $cursor ]] && query="$query&cursor=$cursor"
  n=$((n + 1))
  curl -sSf -H "authorization: Bearer $WENDLECTL_TOKEN" "$WENDLECTL_SERVER/api/v1/agents?$query" >"$pages/$n.json"
  cursor=$(jq -r '.next_cursor // ""' "$pages/$n.json")
  [[ -z $cursor ]] && break
done
printf 'POOL\tHOST\tONLINE\tVERSION\tAPI\tCASES\tDESKTOP\tTRUST\tDRAIN\n'
jq -n -r '
  def t: if . == null or . == "" then "-" elif type == "boolean" then (if . then "yes" else "no" end) else tostring end;
  def ts: if type == "string" and length > 19 and .[10:11] == "T" then .[0:19] + "Z" else t end;
  def count: type == "number" and . >= 0 and . == floor;
  def load($slot): .runner.load[$slot] as $l
    | if ($l | type) == "object" and ($l.busy | count) and ($l.total | count) then "\($l.busy)/\($l.total)" else "-" end;
  def words: {"trial": "trial run of", "session": "exploration session of", "manual": "manual run of"}[.] // .;
  def desktop: .runner.desktop as $d
    | if ($d | type) != "object" or $d.enabled != true then "-"
      else (if ($d.state | type) == "string" then $d.state elif $d.available == true then "available" else "unavailable" end) as $b
        | if ($d.holder | type) == "object" and ($d.holder.kind | type) == "string"
          then "\($b) (\($d.holder.kind | words) \(if ($d.holder.name | type) == "string" then $d.holder.name else "" end))"
          else $b end
      end;
  [inputs.items[]
   | [(if (.labels.pool | type) == "string" then .labels.pool else "-" end),
      (.host_name | t),
      (if .runner.online == true then "yes" elif (.last_seen_at | type) == "string" then "no, seen \(.last_seen_at | ts)" else "never seen" end),
      (.version | t),
      ((.runner.test_api | t) + (if (.runner.too_old | type) == "string" then " (too old)" else "" end)),
      (if .runner.browser == null then "-" elif .runner.browser.available == true then load("cases") else "not available" end),
      desktop,
      (if .runner.admin_desktop == true then "administrator" elif .runner.untrusted_desktop == true then "untrusted"
       elif .runner.desktop.enabled == true then "trusted" else "-" end),
      (if (.drain.state | type) == "string"
       then (if .drain.state == "draining" then "draining (\(if (.drain.holds | type) == "number" then .drain.holds else 0 end) held)" else .drain.state end)
       else "-" end)]]
  | sort_by([(.[0] == "-"), .]) | .[] | @tsv' "$pages"/*.json
PIPE
chmod +x "$work/pipeline.sh"
export PIPE_WORK="$work"

measure table "$bin" runner list --group pool
measure pipeline "$work/pipeline.sh"
if [[ -n $before ]]; then
  measure before "$before" runner list --group pool
  cmp -s "$work/table.out" "$work/before.out" || { echo "runners.sh: $before prints other bytes" >&2; exit 1; }
fi

if [[ ${lines[table]} != "${lines[pipeline]}" ]]; then
  echo "run.sh: wendlectl printed ${lines[table]} lines, the pipeline ${lines[pipeline]}" >&2
  exit 1
fi
# Same runners in the same order, and the same cells.
same_rows table pipeline

echo "20 pages x 1,000 runners, $runs runs each (${lines[table]} table lines)"
report "wendlectl runner list --group pool" table
[[ -n $before ]] && report "before: runner list --group pool" before
report "curl | jq (same rows, same order)" pipeline
printf 'pipeline / wendlectl: %.1fx\n' "$(echo "${median_s[pipeline]} / ${median_s[table]}" | bc -l)"
