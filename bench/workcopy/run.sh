#!/usr/bin/env bash
# The working copy of 10,000 generated documents (generate.py):
#   - `wendlectl spec pull` into an empty directory from a loopback server,
#     against `tar -xzf` of the same archive into an empty directory;
#   - `wendlectl status` after 100 modified, 10 deleted and 10 added files,
#     against `git diff --no-index --quiet BASE WORK`, which reads both trees,
#     with `git status` of the same edits in a git repository beside them (its
#     index spares it every read).
# Prints hyperfine's medians, the ratios and the peak resident memory of the
# pull (GNU time -v) against the unpacked size. Before each pull and each
# extraction the previous tree is removed and the file system synced, so that
# neither run pays for the other's removal.
#
#   bench/workcopy/run.sh path/to/wendlectl path/to/bench_workcopy_server [RUNS]
set -euo pipefail

bin=${1:?usage: run.sh WENDLECTL SERVER [RUNS]}
server_bin=${2:?usage: run.sh WENDLECTL SERVER [RUNS]}
runs=${3:-10}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/loopback.sh"
require_tools hyperfine git jq tar python3 /usr/bin/time

loopback_work
python3 "$here/generate.py" tree "$work/base"
tar -czf "$work/r42.tar.gz" -C "$work/base" layers
cp -r "$work/base" "$work/work"
python3 "$here/generate.py" edit "$work/work"

loopback_start "$work" "$server_bin" "$work/r42.tar.gz" 42
loopback_env "$work"
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null

# The working copy with the same edits, and a git repository of the base tree
# with them.
"$bin" spec pull "$work/wc" >/dev/null
python3 "$here/generate.py" edit "$work/wc"
cp -r "$work/base" "$work/repo"
git -C "$work/repo" init -q
git -C "$work/repo" add -A
git -C "$work/repo" -c user.name=bench -c user.email=bench@localhost commit -qm base
python3 "$here/generate.py" edit "$work/repo"
git -C "$work/repo" status --porcelain >/dev/null  # refreshes the index once

changes=$(cd "$work/wc" && "$bin" status | tail -n +2 | wc -l)
[[ $changes == 120 ]] || { echo "run.sh: status lists $changes changes, not 120" >&2; exit 1; }

hyperfine --runs "$runs" --warmup 1 --export-json "$work/pull.json" \
  --prepare "rm -rf '$work/pulled' && sync" -n "wendlectl spec pull" "'$bin' spec pull '$work/pulled'" \
  --prepare "rm -rf '$work/untarred' && mkdir '$work/untarred' && sync" -n "tar -xzf" \
  "tar -xzf '$work/r42.tar.gz' -C '$work/untarred'" >&2
hyperfine --runs "$runs" --warmup 2 --export-json "$work/status.json" -i \
  -n "wendlectl status" "cd '$work/wc' && '$bin' status" \
  -n "git diff --no-index --quiet" "git diff --no-index --quiet '$work/base' '$work/work'" \
  -n "git status" "git -C '$work/repo' status --porcelain" >&2

rm -rf "$work/pulled"
/usr/bin/time -v -o "$work/time" "$bin" spec pull "$work/pulled" >/dev/null
peak_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
unpacked=$(du -sb "$work/base" | cut -f1)

median() { jq -r --arg n "$2" '.results[] | select(.command == $n) | .median * 1000' "$work/$1.json"; }
pull=$(median pull "wendlectl spec pull")
untar=$(median pull "tar -xzf")
status=$(median status "wendlectl status")
gitdiff=$(median status "git diff --no-index --quiet")
gitstatus=$(median status "git status")
printf '10,000 documents, %.1f MB unpacked, %.1f MB archive; medians of %d runs\n' \
  "$(echo "$unpacked / 1000000" | bc -l)" "$(echo "$(stat -c %s "$work/r42.tar.gz") / 1000000" | bc -l)" "$runs"
printf 'spec pull  %7.1f ms   tar -xzf %7.1f ms   ratio %.2f (goal 2.0 at most)\n' \
  "$pull" "$untar" "$(echo "$pull / $untar" | bc -l)"
printf 'pull peak RSS %.1f MiB: %.2f times the unpacked size (goal 4 at most)\n' \
  "$(echo "$peak_kb / 1024" | bc -l)" "$(echo "$peak_kb * 1024 / $unpacked" | bc -l)"
printf 'status     %7.1f ms   git diff --no-index %7.1f ms   ratio %.2f (goal 1.0 at most)   git status %.1f ms\n' \
  "$status" "$gitdiff" "$(echo "$status / $gitdiff" | bc -l)" "$gitstatus"
