#!/usr/bin/env bash
# Checks wm-spec-check as a command: its exit codes, finding lines, the walk
# of --root and the JSON and canonical outputs.
# Usage: test.sh PATH/TO/wm-spec-check
set -uo pipefail
tool=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# check NAME EXPECTED_EXIT EXPECTED_STDOUT -- ARGS...
check() {
  local name=$1 want_code=$2 want_out=$3
  shift 4
  local out code
  out=$("$tool" "$@" 2>"$tmp/stderr")
  code=$?
  if [[ $code != "$want_code" || $out != "$want_out" ]]; then
    echo "FAIL $name: exit $code (want $want_code)"
    echo "  stdout: $out"
    echo "  want:   $want_out"
    echo "  stderr: $(cat "$tmp/stderr")"
    failures=$((failures + 1))
  fi
}

layer() {  # layer NAME OWNER
  printf 'apiVersion = "v1"\nkind = "Layer"\n\n[metadata]\nname = "%s"\nowner = "%s"\n\n[spec]\nagentKind = "telegraf"\nselector = {}\nprecedence = 0\n' "$1" "$2"
}

layer web ops >"$tmp/web.toml"
canonical='apiVersion = "v1"
kind = "Layer"

[metadata]
name = "web"
owner = "ops"

[spec]
precedence = 0
agentKind = "telegraf"
selector = {}'

check "refused path" 3 'error [syntax] /layers/web.toml: invalid spec path "/layers/web.toml" (spec.invalid_path)' \
  -- --as /layers/web.toml "$tmp/missing.toml"
long="layers/$(printf 'a%.0s' $(seq 1 1013)).toml"
for path in 'layers/web.TOML' 'layers//web.toml' 'layers/./web.toml' 'layers\web.toml' "$long"; do
  out=$("$tool" --as "$path" "$tmp/web.toml")
  code=$?
  if [[ $code != 3 || $out != *"(spec.invalid_path)" ]]; then
    echo "FAIL path ${path:0:40} not refused: exit $code, $out"
    failures=$((failures + 1))
  fi
done
check "x.toml passes the path rule" 3 'error [syntax] x.toml: a Layer must live under layers/ (spec.wrong_directory)' \
  -- --as x.toml "$tmp/web.toml"
check "a path with é" 0 '' -- --as 'layers/café.toml' "$tmp/web.toml"
check "canonical text" 0 "$canonical" -- --canonical --as layers/web.toml "$tmp/web.toml"

printf 'apiVersion = "v1"\nkind = "Layer"\nx = = 1\n' >"$tmp/broken.toml"
out=$("$tool" --as layers/web.toml "$tmp/broken.toml")
if [[ $? != 3 || $out != "error [syntax] layers/web.toml:3: "*"(spec.syntax)" ]]; then
  echo "FAIL syntax error: $out"
  failures=$((failures + 1))
fi

# The walk: byte order, hidden names and symbolic links skipped.
mkdir -p "$tmp/tree/layers/Z" "$tmp/tree/.git" "$tmp/tree/routes"
layer web ops >"$tmp/tree/layers/web.toml"
layer a-b ops >"$tmp/tree/layers/a-b.toml"
layer z ops >"$tmp/tree/layers/Z/z.toml"
layer hidden ops >"$tmp/tree/layers/.hidden.toml"
layer git ops >"$tmp/tree/.git/x.toml"
layer web Platform >"$tmp/tree/routes/web.toml"
echo 'not a spec' >"$tmp/tree/layers/notes.txt"
ln -s "$tmp/tree/layers/web.toml" "$tmp/tree/layers/link.toml"
ln -s "$tmp/tree/layers" "$tmp/tree/linked-dir"
check "walk" 3 'error [syntax] routes/web.toml: a Layer must live under layers/ (spec.wrong_directory)
error [syntax] routes/web.toml metadata.owner: owner "Platform" is not a team slug (spec.invalid_owner)' \
  -- --root "$tmp/tree"
out=$("$tool" --json --root "$tmp/tree" | jq -r '.[] | "\(.path) \(.ok) \(.diagnostics | length) \(.canonical != null)"')
want='layers/Z/z.toml true 0 true
layers/a-b.toml true 0 true
layers/web.toml true 0 true
routes/web.toml false 2 false'
if [[ $out != "$want" ]]; then
  echo "FAIL json walk: $out"
  failures=$((failures + 1))
fi
one=$("$tool" --json --jobs 1 --root "$tmp/tree")
many=$("$tool" --json --jobs 3 --root "$tmp/tree")
if [[ $one != "$many" ]]; then
  echo "FAIL --jobs changes the output"
  failures=$((failures + 1))
fi
check "named paths under the root" 0 '' -- --root "$tmp/tree" layers/web.toml layers/a-b.toml
check "a named path outside the root is not read" 3 \
  'error [syntax] ../web.toml: invalid spec path "../web.toml" (spec.invalid_path)' -- --root "$tmp/tree" ../web.toml

# Usage and read errors.
check "no mode" 1 '' -- --json
check "both modes" 1 '' -- --root "$tmp" --as x.toml "$tmp/web.toml"
check "unknown option" 1 '' -- --fast --root "$tmp"
check "no jobs" 1 '' -- --jobs 0 --root "$tmp"
check "missing file" 1 '' -- --as layers/web.toml "$tmp/missing.toml"
check "canonical of several files" 1 '' -- --canonical --root "$tmp/tree"

# Test documents: the cookie domain against allowHosts, and a locale.
test_doc() {  # test_doc BROWSER_KEYS
  printf 'apiVersion = "v1"\nkind = "Test"\n\n[metadata]\nname = "shop"\nowner = "qa"\n\n[spec]\ntimeout = "1m"\nscript = "run()"\n\n[spec.browser]\nstartUrl = "https://shop.example/"\nallowHosts = ["https://cdn.shop.example/login"]\n%s\n' "$1"
}
test_doc 'cookies = [{ name = "c", value = "v", domain = "evil.example" }, { name = "d", value = "v", domain = ".cdn.shop.example" }]' >"$tmp/shop.toml"
check "cookie domain outside allowHosts" 3 \
  'error [syntax] tests/shop.toml spec.browser.cookies.0.domain: cookie c: domain evil.example is outside allowHosts (test.browser)' \
  -- --as tests/shop.toml "$tmp/shop.toml"
test_doc 'locale = "en_US"' >"$tmp/shop.toml"
check "locale" 3 \
  'error [syntax] tests/shop.toml spec.browser.locale: locale: "en_US" is not a BCP 47 language tag such as en-US or de-DE (test.browser)' \
  -- --as tests/shop.toml "$tmp/shop.toml"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
