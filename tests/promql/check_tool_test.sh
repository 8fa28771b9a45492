#!/usr/bin/env bash
# wm-promql-check: answers per expression and exit codes.
#   check_tool_test.sh PATH-TO-wm-promql-check
set -uo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

expect() {  # expect NAME WANTED-EXIT WANTED-OUTPUT EXIT OUTPUT
  if [[ $4 != "$2" || $5 != "$3" ]]; then
    printf '%s: exit %s, output:\n%s\nwanted exit %s, output:\n%s\n' "$1" "$4" "$5" "$2" "$3" >&2
    failed=1
  fi
}

out=$(printf 'up\nrate(x)\n\nsum(x) by (a)\n' | "$tool"); rc=$?
expect "lines" 3 $'ok\n1:6: parse error: expected type range vector in call to function "rate", got instant vector\n1:1: parse error: no expression found in input\nok' "$rc" "$out"

out=$(printf 'up\nx > bool 1\n' | "$tool"); rc=$?
expect "all parse" 0 $'ok\nok' "$rc" "$out"

printf 'sum by (job) (\n  rate(x[5m])\n)\n' >"$work/multi.promql"
out=$("$tool" --file "$work/multi.promql"); rc=$?
expect "file" 0 "ok" "$rc" "$out"

printf 'sum by (job) (\n  rate(x)\n)\n' >"$work/bad.promql"
out=$("$tool" --file "$work/bad.promql"); rc=$?
expect "file refused" 3 '2:8: parse error: expected type range vector in call to function "rate", got instant vector' "$rc" "$out"

out=$("$tool" --file "$work/missing.promql" 2>/dev/null); rc=$?
expect "unreadable" 1 "" "$rc" "$out"

out=$("$tool" --bogus 2>/dev/null); rc=$?
expect "usage" 2 "" "$rc" "$out"

exit "$failed"
