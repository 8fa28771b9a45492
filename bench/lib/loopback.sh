# What the benchmarks of whole wendlectl processes against a loopback server
# share; sourced by their run.sh after `set -euo pipefail`.
#
#   loopback_work                    a scratch folder $work, removed (and the
#                                    server stopped) when the script exits
#   loopback_start WORK COMMAND...   starts the server (which prints its port
#                                    first), sets $url and $server_pid
#   loopback_env WORK                a fresh home and the context from the
#                                    environment: WENDLECTL_SERVER=$url
#   measure NAME COMMAND...          $runs timed runs after one warm-up, output
#                                    in WORK/NAME.out; median_s[NAME] seconds,
#                                    peak_kb[NAME] the largest peak RSS in KiB,
#                                    lines[NAME] the output's line count
#   report LABEL NAME                one line of those figures
#   same_rows NAME PIPE              fails unless the aligned table in
#                                    WORK/NAME.out holds the tab-separated rows
#                                    of WORK/PIPE.out (no cell holds two blanks)
#   $jq_pages                        the pipelines' paging (jq_pages.sh)

jq_pages="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/jq_pages.sh"

require_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is not installed" >&2; exit 1; }
  done
}

loopback_work() {
  work=$(mktemp -d)
  server_pid=
  trap 'loopback_cleanup' EXIT
}

loopback_cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}

loopback_start() {
  local work=$1; shift
  "$@" >"$work/port" &
  server_pid=$!
  for _ in $(seq 200); do [[ -s $work/port ]] && break; sleep 0.05; done
  local port
  port=$(head -n1 "$work/port")
  [[ -n $port ]] || { echo "run.sh: the server did not start" >&2; exit 1; }
  url="http://127.0.0.1:$port"
}

loopback_env() {
  local work=$1
  unset http_proxy HTTP_PROXY https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
  export WENDLECTL_SERVER="$url" WENDLECTL_TOKEN=bench
  unset WENDLECTL_CONFIG WENDLECTL_CONTEXT WENDLECTL_CA_CERT
  mkdir -p "$HOME"
}

declare -A median_s peak_kb lines
measure() {
  local name=$1; shift
  "$@" >"$work/$name.out"
  lines[$name]=$(wc -l <"$work/$name.out")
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

report() {
  printf '%-32s median %6.2f s   peak RSS %7.1f MiB\n' "$1" "${median_s[$2]}" "$(echo "${peak_kb[$2]} / 1024" | bc -l)"
}

same_rows() {
  if ! diff <(sed -E 's/ {2,}/\t/g' "$work/$1.out") "$work/$2.out" >"$work/diff"; then
    echo "run.sh: wendlectl and the pipeline print different rows:" >&2
    head -n 10 "$work/diff" >&2
    exit 1
  fi
}
