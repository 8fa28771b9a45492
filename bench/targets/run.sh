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
for tool in curl jq /usr/bin/time bc; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$server_bin" "$targets" >"$work/port" &
server_pid=$!
for _ in $(seq 200); do [[ -s $work/port ]] && break; sleep 0.05; done
port=$(head -n1 "$work/port")
[[ -n $port ]] || { echo "run.sh: the server did not start" >&2; exit 1; }
url="http://127.0.0.1:$port"

unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
export WENDLECTL_SERVER="$url" WENDLECTL_TOKEN=bench
unset WENDLECTL_CONFIG WENDLECTL_CONTEXT WENDLECTL_CA_CERT
mkdir -p "$HOME"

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

# measure NAME COMMAND...: runs the command $runs times (after one warm-up),
# output to a file; records the median seconds and the largest peak RSS in KiB.
declare -A median_s peak_kb
measure() {
  local name=$1; shift
  "$@" >"$work/$name.out"
  local times=() peak=0
  for _ in $(seq "$runs"); do
    /usr/bin/time -v -o "$work/time" "$@" >"$work/$name.out"
    local wall rss
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,p,":"); s=0; for(i=1;i<=n;i++) s=s*60+p[i]; print s}' "$work/time")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
    times+=("$wall")
    (( rss > peak )) && peak=$rss
  done
  median_s[$name]=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  peak_kb[$name]=$peak
}

measure show "$bin" targets show edge
measure pipeline "$work/pipeline.sh"

# The table starts after the set's 8 field lines and the empty line; both
# outputs must hold the same cells.
if ! diff <(tail -n +10 "$work/show.out" | tr -s ' ' '\t') "$work/pipeline.out" >/dev/null; then
  echo "run.sh: wendlectl and the pipeline print different tables" >&2
  exit 1
fi

report() {
  printf '%-32s median %6.2f s   peak RSS %7.1f MiB\n' "$1" "${median_s[$2]}" "$(echo "${peak_kb[$2]} / 1024" | bc -l)"
}
echo "one set of $targets targets x 8 attributes, $runs runs each"
report "wendlectl targets show" show
report "curl | jq (same columns)" pipeline
printf 'pipeline / wendlectl: %.2fx (goal: at least 1.0)\n' "$(echo "${median_s[pipeline]} / ${median_s[show]}" | bc -l)"
