#!/usr/bin/env bash
# The peer pipeline's paging: every page of a listing of $WENDLECTL_SERVER,
# one curl and one jq per page. FILTER prints the page's next cursor first
# ("" on the last page), then its rows, which go to standard output.
#
#   jq_pages.sh PATH QUERY FILTER      (QUERY without the cursor, e.g. limit=1000)
set -euo pipefail
path=$1 query=$2 filter=$3
page=$(mktemp)
trap 'rm -f "$page"' EXIT
cursor=
while :; do
  q=$query
  [[ -n $cursor ]] && q="$q&cursor=$cursor"
  curl -sSf -H "authorization: Bearer $WENDLECTL_TOKEN" "$WENDLECTL_SERVER$path?$q" | jq -r "$filter" >"$page"
  cursor=$(head -n1 "$page")
  tail -n +2 "$page"
  [[ -z $cursor ]] && break
done
