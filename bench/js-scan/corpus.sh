#!/usr/bin/env bash
# Compares the module scanner with acorn over every .js file of the npm
# package lodash-es 4.18.1: for each file, the (specifier, line) sequence of
# the statements that load a module, as wm-js-scan --exports reports them
# (imports and re-exports, or InvalidModuleName errors when the scan fails)
# and as acorn 8 finds them (top-level ImportDeclaration,
# ExportNamedDeclaration with a source, ExportAllDeclaration). Prints every
# difference that corpus.mjs does not list as expected; exit 1 when there is
# one. Needs node and npm; not a CTest.
# Usage: corpus.sh PATH/TO/wm-js-scan
set -euo pipefail
tool=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
npm install --silent --no-save --no-audit --no-fund --ignore-scripts --prefix "$work" lodash-es@4.18.1 acorn@8 >/dev/null
NODE_PATH="$work/node_modules" node "$here/corpus.mjs" "$tool" "$work/node_modules/lodash-es"
