#!/usr/bin/env bash
# `wendlectl diff` and `wendlectl rebase` on the working copy of 10,000
# generated documents (generate.py):
#   - `wendlectl diff` after 100 modified, 10 deleted and 10 added files,
#     against `git diff --no-index BASE WORK` of the same two trees;
#   - `wendlectl rebase` from r42 to r43, served by a loopback server, where
#     r43 changes the last line of 100 files and the working copy changed the
#     owner of 30 of them, against a script that runs `tar -xzf` of r43's
#     archive and `git merge-file -p` over those 30 files. The merged files of
#     both are checked to be byte-equal.
# Prints hyperfine's medians and the ratios. Before each rebase a fresh copy
# of the working copy is made, and before each extraction the previous tree
# is removed; the file system is synced after either.
#
#   bench/workcopy/diff_rebase.sh path/to/wendlectl path/to/bench_workcopy_server [RUNS]
set -euo pipefail

bin=${1:?usage: diff_rebase.sh WENDLECTL SERVER [RUNS]}
server_bin=${2:?usage: diff_rebase.sh WENDLECTL SERVER [RUNS]}
runs=${3:-10}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/loopback.sh"
require_tools hyperfine git jq tar python3

loopback_work
python3 "$here/generate.py" tree "$work/base"
tar -czf "$work/r42.tar.gz" -C "$work/base" layers
cp -r "$work/base" "$work/work"
python3 "$here/generate.py" edit "$work/work"
cp -r "$work/base" "$work/r43"
python3 "$here/generate.py" upstream "$work/r43"
tar -czf "$work/r43.tar.gz" -C "$work/r43" layers

loopback_start "$work" "$server_bin" "$work/r42.tar.gz" 42
loopback_env "$work"
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null
"$bin" spec pull "$work/wc" >/dev/null
python3 "$here/generate.py" edit "$work/wc"
"$bin" spec pull "$work/wc-r42" >/dev/null
python3 "$here/generate.py" local "$work/wc-r42"

# From here on the server offers r43.
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
rm -f "$work/port"
loopback_start "$work" "$server_bin" "$work/r43.tar.gz" 43
export WENDLECTL_SERVER="$url"

# The peer: unpack r43, merge the 30 files changed on both sides.
mapfile -t merged < <(cd "$here" && python3 -c \
  'import generate; print("\n".join(generate.path_of(n * 101 % generate.FILES) for n in range(30)))')
{
  echo "set -e"
  echo "tar -xzf '$work/r43.tar.gz' -C '$work/peer'"
  for p in "${merged[@]}"; do
    echo "git merge-file -p '$work/wc-r42/$p' '$work/base/$p' '$work/r43/$p' >'$work/peer/$p'"
  done
} >"$work/peer.sh"

files=$(cd "$work/wc" && "$bin" diff | grep -c '^--- a/')
[[ $files == 120 ]] || { echo "diff_rebase.sh: diff shows $files files, not 120" >&2; exit 1; }
rm -rf "$work/rb" "$work/peer" && cp -a "$work/wc-r42" "$work/rb" && mkdir "$work/peer"
summary=$(cd "$work/rb" && "$bin" rebase | tr '\n' ' ')
[[ $summary == "rebased:       r42 → r43 files updated: 100 " ]] || { echo "diff_rebase.sh: rebase said: $summary" >&2; exit 1; }
bash "$work/peer.sh"
for p in "${merged[@]}"; do
  cmp -s "$work/rb/$p" "$work/peer/$p" || { echo "diff_rebase.sh: $p merged differently" >&2; exit 1; }
done

hyperfine --runs "$runs" --warmup 2 -i --export-json "$work/diff.json" \
  -n "wendlectl diff" "cd '$work/wc' && '$bin' diff" \
  -n "git diff --no-index" "git diff --no-index '$work/base' '$work/work'" >&2
hyperfine --runs "$runs" --warmup 1 --export-json "$work/rebase.json" \
  --prepare "rm -rf '$work/rb' && cp -a '$work/wc-r42' '$work/rb' && sync" -n "wendlectl rebase" \
  "cd '$work/rb' && '$bin' rebase" \
  --prepare "rm -rf '$work/peer' && mkdir '$work/peer' && sync" -n "tar -xzf + git merge-file" \
  "bash '$work/peer.sh'" >&2

median() { jq -r --arg n "$2" '.results[] | select(.command == $n) | .median * 1000' "$work/$1.json"; }
diff_ms=$(median diff "wendlectl diff")
git_ms=$(median diff "git diff --no-index")
rebase_ms=$(median rebase "wendlectl rebase")
peer_ms=$(median rebase "tar -xzf + git merge-file")
printf '10,000 documents; medians of %d runs\n' "$runs"
printf 'diff    %7.1f ms   git diff --no-index %7.1f ms   ratio %.2f (goal 1.0 at most)\n' \
  "$diff_ms" "$git_ms" "$(echo "$diff_ms / $git_ms" | bc -l)"
printf 'rebase  %7.1f ms   tar -xzf + 30 x git merge-file -p %7.1f ms   ratio %.2f (goal 1.5 at most)\n' \
  "$rebase_ms" "$peer_ms" "$(echo "$rebase_ms / $peer_ms" | bc -l)"
