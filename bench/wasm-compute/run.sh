#!/usr/bin/env bash
# Times the compute modules under wm-wasm-run, wabt's wasm-interp and node
# with hyperfine, after checking that each engine computes the right result,
# and prints time ratios.
#
# Usage: bench/wasm-compute/run.sh [BUILD_DIR]
#   BUILD_DIR defaults to $WM_BUILD_DIR, then build/ at the repository root.
#   RUNS=N sets the timed runs per command (default 5).
# Engines that are missing are left out of the table.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-${WM_BUILD_DIR:-$root/build}}
runs=${RUNS:-5}
benches=(hash sort json_tokenizer)

for tool in hyperfine jq; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is required" >&2; exit 1; }
done
[[ -f $build/build.ninja || -f $build/Makefile ]] ||
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target wasm-compute-modules >/dev/null

runner=""
if cmake --build "$build" --target wm-wasm-run >/dev/null 2>&1; then
  runner=$(find "$build" -type f -name wm-wasm-run -perm -u+x | head -n 1)
fi
[[ -n $runner ]] || echo "run.sh: no wm-wasm-run in $build; timing the other engines only" >&2
interp=$(command -v wasm-interp || true)
node=$(command -v node || true)

engines=() commands=()
[[ -n $runner ]] && engines+=(wm-wasm-run) && commands+=("$runner %s")
[[ -n $interp ]] && engines+=(wasm-interp) && commands+=("$interp --run-all-exports %s")
[[ -n $node ]] && engines+=(node) && commands+=("$node $here/run-node.mjs %s")
((${#engines[@]})) || { echo "run.sh: no engine to run the modules" >&2; exit 1; }

# Each module traps unless it computed the expected checksum, so a clean exit
# (and, for wasm-interp, no error line) means the engine got it right.
check() {
  local engine=$1 cmd=$2 out
  if ! out=$($cmd 2>&1) || grep -q 'error' <<<"$out"; then
    echo "run.sh: $engine failed on $(basename "${cmd##* }"):" >&2
    echo "$out" >&2
    return 1
  fi
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
declare -A mean
for bench in "${benches[@]}"; do
  module=$build/bench/wasm-compute/$bench.wasm
  args=()
  for i in "${!engines[@]}"; do
    # shellcheck disable=SC2059
    cmd=$(printf "${commands[$i]}" "$module")
    check "${engines[$i]}" "$cmd"
    args+=(-n "${engines[$i]}" "$cmd")
  done
  hyperfine -N --style basic --warmup 1 --runs "$runs" --export-json "$tmp/$bench.json" "${args[@]}" >&2
  for engine in "${engines[@]}"; do
    mean[$bench,$engine]=$(jq -r --arg n "$engine" '.results[] | select(.command == $n) | .mean' "$tmp/$bench.json")
  done
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
secs() { awk -v a="$1" 'BEGIN { printf "%.3f s", a }'; }

echo
printf '%-16s' module
for engine in "${engines[@]}"; do printf '%14s' "$engine"; done
if [[ -n $runner ]]; then
  for engine in "${engines[@]:1}"; do printf '%16s' "wm/$engine"; done
fi
echo
for bench in "${benches[@]}"; do
  printf '%-16s' "$bench"
  for engine in "${engines[@]}"; do printf '%14s' "$(secs "${mean[$bench,$engine]}")"; done
  if [[ -n $runner ]]; then
    for engine in "${engines[@]:1}"; do
      printf '%16s' "$(ratio "${mean[$bench,wm-wasm-run]}" "${mean[$bench,$engine]}")"
    done
  fi
  echo
done
[[ -z $runner ]] || echo "(wm/X: mean time under wm-wasm-run divided by mean time under X; below 1 means wm-wasm-run is faster)"
