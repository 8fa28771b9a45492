# Sourced by the fleet benchmarks (run.sh, runners.sh): a work folder removed
# on exit with the loopback server, wendlectl's environment pointed at that
# server, and the timing of a command.
#
#   require_tools TOOL...             fails unless every tool is installed
#   start_server SERVER_BIN ARG...    starts the server in $work, sets $url and
#                                     exports WENDLECTL_SERVER and a token
#   measure NAME COMMAND...           $runs timed runs after one warm-up, output
#                                     in $work/NAME.out; fills median_s[NAME],
#                                     peak_kb[NAME] and lines[NAME]
#   report LABEL NAME                 one line with the median and the peak RSS

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "${0##*/}: $tool is not installed" >&2; exit 1; }
  done
}

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_server() {
  "$@" >"$work/port" &
  server_pid=$!
  for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.05; done
  local port
  port=$(head -n1 "$work/port")
  [[ -n $port ]] || { echo "${0##*/}: the server did not start" >&2; exit 1; }
  url="http://127.0.0.1:$port"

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
  printf '%-38s median %6.2f s   peak RSS %7.1f MiB\n' "$1" "${median_s[$2]}" "$(echo "${peak_kb[$2]} / 1024" | bc -l)"
}
