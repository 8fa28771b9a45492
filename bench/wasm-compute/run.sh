#!/usr/bin/env bash
# Times the benchmark modules under wm-wasm-run, Node.js and wabt's
# wasm-interp with hyperfine, after checking that each engine computes the
# right result, and prints throughput ratios.
#
#   full size  (about 2.5 s under Node.js): wm-wasm-run against node
#   short size (a twentieth):               wm-wasm-run against wasm-interp
#
# Kernels: hash, sort, json_tokenizer (freestanding compute) and
# line_protocol (a WASI program reading standard input through stdio; node
# runs it with node:wasi; wasm-interp only when built with WASI).
#
# Usage: bench/wasm-compute/run.sh [BUILD_DIR]
#   BUILD_DIR defaults to $WM_BUILD_DIR, then build/ at the repository root.
#   RUNS=N sets the timed runs per command (default 5; wasm-interp gets 1).
#   LINES=N sets the full standard-input size in lines (default 1500000,
#   about 200 MB).
#   KERNELS="hash sort" limits the kernels.
#   WM_WASM_RUN=PATH times that wm-wasm-run instead of the build's.
# Engines that are missing are left out.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-${WM_BUILD_DIR:-$root/build}}
runs=${RUNS:-5}
lines=${LINES:-1500000}
read -r -a kernels <<<"${KERNELS:-hash sort json_tokenizer line_protocol}"

for tool in hyperfine jq; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is required" >&2; exit 1; }
done
[[ -f $build/build.ninja || -f $build/Makefile ]] ||
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target wasm-compute-modules >/dev/null
cmake --build "$build" --target wm-wasm-run >/dev/null
out=$build/bench/wasm-compute
runner=${WM_WASM_RUN:-$(find "$build" -type f -name wm-wasm-run -perm -u+x | head -n 1)}
[[ -n $runner ]] || { echo "run.sh: no wm-wasm-run in $build" >&2; exit 1; }
interp=$(command -v wasm-interp || true)
node=$(command -v node || true)
interp_wasi=""
# Debian's wabt is built without WASI; ask it (the probe's own exit status
# says nothing, so only its message counts).
if [[ -n $interp && -f $out/line_protocol.wasm ]]; then
  probe=$("$interp" --wasi "$out/line_protocol.wasm" </dev/null 2>&1 || true)
  grep -q 'not compiled in' <<<"$probe" || interp_wasi=1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Prints the command line of `engine` running `module` with `args`.
command_for() {
  local engine=$1 module=$2 args=$3
  case $engine in
    wm-wasm-run) echo "$runner --timeout-ms 3600000 $module${args:+ $args}" ;;
    node) echo "$node --no-warnings $here/run-node.mjs $module${args:+ $args}" ;;
    wasm-interp)
      if [[ $module == *line_protocol* ]]; then echo "$interp --wasi $module${args:+ -- $args}"
      else echo "$interp --run-all-exports $module"; fi ;;
  esac
}

# Each compute module traps unless it computed the expected checksum and the
# standard-input program exits with 3 on a wrong one, so a clean exit (and,
# for wasm-interp, no error line) means the engine got it right.
check() {
  local name=$1 cmd=$2 out status=0
  out=$(sh -c "$cmd" 2>&1) || status=$?
  if ((status)) || grep -qi 'error' <<<"$out"; then
    echo "run.sh: $name failed (status $status): $cmd" >&2
    head -c 2000 <<<"$out" >&2
    return 1
  fi
}

declare -A median
# time_pair KEY INPUT ARGS MODULE ENGINE...: times the engines on one module
# (with standard input from INPUT when set) and records the median times.
time_pair() {
  local key=$1 input=$2 args=$3 module=$4
  shift 4
  local engines=("$@") hf=() cmd
  for engine in "${engines[@]}"; do
    cmd=$(command_for "$engine" "$module" "$args")
    if [[ -n $input ]]; then
      cmd="$cmd < $input"
      check "$engine" "$cmd > /dev/null"
    else
      check "$engine" "$cmd"
    fi
    local n=$runs warm=1
    [[ $engine == wasm-interp ]] && n=1 warm=0
    hyperfine --style basic --warmup "$warm" --runs "$n" --export-json "$tmp/$key-$engine.json" \
      -n "$engine" "$cmd" >&2
    median[$key,$engine]=$(jq -r '.results[0].median' "$tmp/$key-$engine.json")
  done
}

input_full="" input_short="" expect_full="" expect_short=""
for kernel in "${kernels[@]}"; do
  if [[ $kernel == line_protocol ]]; then
    [[ -f $out/line_protocol.wasm ]] || { echo "run.sh: no line_protocol.wasm; skipped" >&2; continue; }
    input_full=$tmp/lines-full.txt input_short=$tmp/lines-short.txt
    "$out/line_protocol-native" --generate "$lines" >"$input_full"
    "$out/line_protocol-native" --generate $((lines / 20)) >"$input_short"
    expect_full=$("$out/line_protocol-native" <"$input_full" 2>&1 >/dev/null | awk '{ print $2 }')
    expect_short=$("$out/line_protocol-native" <"$input_short" 2>&1 >/dev/null | awk '{ print $2 }')
    full=(wm-wasm-run) short=(wm-wasm-run)
    [[ -n $node ]] && full+=(node)
    [[ -n $interp_wasi ]] && short+=(wasm-interp)
    time_pair "$kernel-full" "$input_full" "--expect $expect_full" "$out/line_protocol.wasm" "${full[@]}"
    if ((${#short[@]} > 1)); then
      time_pair "$kernel-short" "$input_short" "--expect $expect_short" "$out/line_protocol.wasm" "${short[@]}"
    fi
  else
    full=(wm-wasm-run) short=(wm-wasm-run)
    [[ -n $node ]] && full+=(node)
    [[ -n $interp ]] && short+=(wasm-interp)
    time_pair "$kernel-full" "" "" "$out/$kernel.wasm" "${full[@]}"
    if ((${#short[@]} > 1)); then time_pair "$kernel-short" "" "" "$out/$kernel-short.wasm" "${short[@]}"; fi
  fi
done

secs() { awk -v a="$1" 'BEGIN { printf "%.2f s", a }'; }
speed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", b / a }'; }
show() { [[ -n ${median[$1]:-} ]] && secs "${median[$1]}" || echo "-"; }
ratio() { [[ -n ${median[$1]:-} && -n ${median[$2]:-} ]] && speed "${median[$1]}" "${median[$2]}" || echo "-"; }

echo
printf '%-16s%14s%14s%12s  |%14s%14s%12s\n' kernel "wm (full)" "node (full)" "wm/node" "wm (short)" "wasm-interp" "wm/interp"
for kernel in "${kernels[@]}"; do
  [[ -n ${median[$kernel-full,wm-wasm-run]:-} ]] || continue
  printf '%-16s%14s%14s%12s  |%14s%14s%12s\n' "$kernel" \
    "$(show "$kernel-full,wm-wasm-run")" "$(show "$kernel-full,node")" \
    "$(ratio "$kernel-full,wm-wasm-run" "$kernel-full,node")" \
    "$(show "$kernel-short,wm-wasm-run")" "$(show "$kernel-short,wasm-interp")" \
    "$(ratio "$kernel-short,wm-wasm-run" "$kernel-short,wasm-interp")"
done
if [[ -n $input_full && -n ${median[line_protocol-full,wm-wasm-run]:-} ]]; then
  bytes=$(stat -c %s "$input_full")
  for engine in wm-wasm-run node; do
    [[ -n ${median[line_protocol-full,$engine]:-} ]] || continue
    awk -v b="$bytes" -v t="${median[line_protocol-full,$engine]}" -v e="$engine" \
      'BEGIN { printf "line_protocol standard input under %s: %.1f MB/s\n", e, b / t / 1e6 }'
  done
fi
echo "(wm/X: throughput of wm-wasm-run relative to X, the median time under X divided by the median time under wm-wasm-run; above 1 means wm-wasm-run is faster)"
