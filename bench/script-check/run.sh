#!/usr/bin/env bash
# The test-script check of a generated 1 MB test script (the shape the
# recording import writes: steps, selectors, fills, waits and TODO comments),
# as a whole process with its compile child, beside `node --check` on the same
# file. Prints the median wall time of each and the ratio of Node's time to
# ours; the goal is a ratio of at least 2.
#
#   bench/script-check/run.sh path/to/wm-script-check [SIZE_BYTES]
set -euo pipefail

bin=${1:?usage: run.sh WM_SCRIPT_CHECK [SIZE_BYTES]}
size=${2:-1000000}
for tool in node hyperfine jq; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
script=$work/test.js

awk -v size="$size" 'BEGIN {
  print "// Imported from Chrome Recorder: \"Checkout\""
  n = 0; bytes = 0
  while (bytes < size) {
    n++
    line = sprintf("\napp.step(\"Checkout (%d)\");\n", n)
    line = line sprintf("app.click({ role: \"link\", name: \"Product %d\" });\n", n)
    line = line sprintf("// alternatives: { css: \"#product-%d > a\" } | { text: \"Product %d\" }\n", n, n)
    line = line sprintf("app.fill({ role: \"textbox\", name: \"Quantity\" }, \"%d\");\n", n % 9 + 1)
    line = line sprintf("app.waitFor({ url: \"https://shop.example/cart/%d\" });\n", n)
    line = line sprintf("app.click([{ role: \"button\", name: \"Add to cart\" }, { css: \"button.add-%d\" }], { count: 2 });\n", n)
    line = line "// TODO(import): conditions not converted: count\n"
    line = line "app.waitFor({ role: \"heading\" });\n"
    printf "%s", line
    bytes += length(line)
  }
  print "app.assert(app.find({ role: \"heading\", name: \"Thank you\" }), \"order missing\");"
}' >"$script"

# Both must accept the script before their times mean anything.
"$bin" "$script" >"$work/findings" || { echo "run.sh: unexpected findings:" >&2; head "$work/findings" >&2; exit 1; }
node --check "$script"

hyperfine --warmup 3 --min-runs 20 -N --export-json "$work/times.json" \
  -n wm-script-check "$bin $script" -n "node --check" "node --check $script" >/dev/null

median_ms() { jq -r --arg n "$1" '.results[] | select(.command == $n) | .median * 1000 | . * 10 | round / 10' "$work/times.json"; }
ours=$(median_ms wm-script-check)
node_ms=$(median_ms "node --check")
printf 'script: %s bytes, %s lines\n' "$(wc -c <"$script")" "$(wc -l <"$script")"
printf 'wm-script-check  median %s ms\n' "$ours"
printf 'node --check     median %s ms\n' "$node_ms"
printf 'node / ours      %s\n' "$(jq -n --argjson a "$node_ms" --argjson b "$ours" '$a / $b * 100 | round / 100')"
