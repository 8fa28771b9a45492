#!/usr/bin/env bash
# Checks wm-js-scan as a command: its JSON for a scan and for its errors, the
# effect of --exports, and its exit codes.
# Usage: test.sh PATH/TO/wm-js-scan
set -uo pipefail
tool=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# check NAME EXPECTED_EXIT JQ_FILTER EXPECTED_JQ_OUTPUT -- ARGS...
check() {
  local name=$1 want_code=$2 filter=$3 want_out=$4
  shift 5
  local out code
  out=$("$tool" "$@" 2>"$tmp/stderr")
  code=$?
  if [[ $filter != "" ]]; then out=$(jq -c "$filter" <<<"$out"); fi
  if [[ $code != "$want_code" || $out != "$want_out" ]]; then
    echo "FAIL $name: exit $code (want $want_code)"
    echo "  stdout: $out"
    echo "  want:   $want_out"
    echo "  stderr: $(cat "$tmp/stderr")"
    failures=$((failures + 1))
  fi
}

printf "import x, { a as b, c } from 'shared-steps';\nexport const y = 1\n" >"$tmp/mod.js"
check "imports" 0 '.imports' \
  '[{"bindings":[{"kind":"default","local":"x"},{"imported":"a","kind":"named","local":"b"},{"imported":"c","kind":"named","local":"c"}],"end":44,"line":1,"specifier":"shared-steps","start":0}]' \
  -- --exports "$tmp/mod.js"
check "exports and modules" 0 '[.exports, .modules]' \
  '[[{"end":51,"kind":"declaration","line":2,"names":["y"],"start":45}],["shared-steps"]]' -- --exports "$tmp/mod.js"
check "exports not allowed" 3 '.' '{"errors":[{"kind":"export_not_allowed","line":2}]}' -- "$tmp/mod.js"

printf "import './steps.js'\nimport {\n" >"$tmp/bad.js"
check "errors" 3 '.errors' \
  '[{"kind":"invalid_module_name","line":1,"specifier":"./steps.js"},{"kind":"syntax","line":2,"message":"expected exported name in import { ... }"}]' \
  -- "$tmp/bad.js"

{ printf 'export const '; head -c 200000 /dev/zero | tr '\0' '['; } >"$tmp/deep.js"
check "deep pattern" 3 '.errors' \
  '[{"kind":"syntax","line":1,"message":"destructuring pattern nests deeper than 256 levels"}]' -- --exports "$tmp/deep.js"

check "missing file" 1 '' '' -- "$tmp/missing.js"
check "no file" 1 '' '' --
check "unknown option" 1 '' '' -- --fast "$tmp/mod.js"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
