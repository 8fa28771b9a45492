#!/usr/bin/env bash
# The line diff and the three-way merge over generated inputs (see
# make_inputs.cpp), as whole processes beside git on the same files:
# `wm-linediff OLD NEW` against `git diff --no-index --stat OLD NEW`, and
# `wm-merge3 BASE OURS THEIRS` against `git merge-file -p OURS BASE THEIRS` (git takes the base second).
# Prints the +/- counts of both diffs, checks that both merges give the same
# bytes, and prints the median wall times and our time over git's. Goals: at
# most 1.0 for each diff, at most 1.25 for the merge.
#
#   bench/linediff/run.sh WM_LINEDIFF WM_MERGE3 WM_LINEDIFF_INPUTS
set -euo pipefail

diff_bin=${1:?usage: run.sh WM_LINEDIFF WM_MERGE3 WM_LINEDIFF_INPUTS}
merge_bin=${2:?usage: run.sh WM_LINEDIFF WM_MERGE3 WM_LINEDIFF_INPUTS}
inputs_bin=${3:?usage: run.sh WM_LINEDIFF WM_MERGE3 WM_LINEDIFF_INPUTS}
for tool in git hyperfine jq; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is not installed" >&2; exit 1; }
done
# git as it comes, without anyone's configuration.
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$inputs_bin" "$work"

median_ms() { jq -r --arg n "$2" '.results[] | select(.command == $n) | .median * 1000 | . * 10 | round / 10' "$1"; }
ratio() { jq -n --argjson a "$1" --argjson b "$2" '$a / $b * 100 | round / 100'; }

printf '%-10s %16s %16s %12s %12s %8s\n' input wm-linediff git wm-ms git-ms ratio
for name in edits disjoint half shuffled; do
  old=$work/$name.old new=$work/$name.new
  ours=$("$diff_bin" "$old" "$new")
  theirs=$({ git diff --no-index --stat "$old" "$new" || true; } | tail -n 1 |
    sed -E 's/.* ([0-9]+) insertions?\(\+\), ([0-9]+) deletions?.*/+\1 -\2/')
  # -i: git diff exits 1 when the files differ. Its warning about that is
  # kept out of the table.
  hyperfine --warmup 3 --min-runs 20 -N -i --export-json "$work/$name.json" \
    -n wm-linediff "$diff_bin $old $new" -n git "git diff --no-index --stat $old $new" \
    >/dev/null 2>"$work/hyperfine.err" || { cat "$work/hyperfine.err" >&2; exit 1; }
  a=$(median_ms "$work/$name.json" wm-linediff)
  b=$(median_ms "$work/$name.json" git)
  printf '%-10s %16s %16s %12s %12s %8s\n' "$name" "$ours" "$theirs" "$a" "$b" "$(ratio "$a" "$b")"
done

base=$work/merge.base ours=$work/merge.ours theirs=$work/merge.theirs
"$merge_bin" "$base" "$ours" "$theirs" >"$work/merged.wm" || { echo "run.sh: wm-merge3 found conflicts" >&2; exit 1; }
git merge-file -p "$ours" "$base" "$theirs" >"$work/merged.git"
cmp -s "$work/merged.wm" "$work/merged.git" || { echo "run.sh: the merges differ" >&2; exit 1; }
hyperfine --warmup 3 --min-runs 20 -N --export-json "$work/merge.json" \
  -n wm-merge3 "$merge_bin $base $ours $theirs" -n git "git merge-file -p $ours $base $theirs" >/dev/null
a=$(median_ms "$work/merge.json" wm-merge3)
b=$(median_ms "$work/merge.json" git)
printf '%-10s %16s %16s %12s %12s %8s\n' merge "$(wc -l <"$work/merged.wm") lines" same "$a" "$b" "$(ratio "$a" "$b")"
