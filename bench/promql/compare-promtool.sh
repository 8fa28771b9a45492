#!/usr/bin/env bash
# Runs wm-promql-check beside promtool 2.42 (Debian 12's prometheus package)
# over the expression corpora and lists every expression the two decide
# differently. promtool is taken out of the package into the build folder; the
# package is never installed, so no service is set up or started.
#
#   bench/promql/compare-promtool.sh [FILE...]
#
# Corpora: the grammar table tests/promql/fixtures/expressions.txt, the Ceph
# alert rules of ceph-prometheus-alerts (when installed), and any FILE given,
# one expression per line. Exit 0 when there is no disagreement (and every
# mark of the grammar table is promtool's decision), 1 otherwise.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=${WM_BUILD_DIR:-$root/build}
table=$root/tests/promql/fixtures/expressions.txt
ceph_rules=/etc/prometheus/ceph/ceph_default_alerts.yml

command -v python3 >/dev/null || { echo "compare-promtool: needs python3" >&2; exit 1; }

if [[ ! -f $build_dir/build.ninja ]]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build_dir" --target wm-promql-check >/dev/null
ours=$build_dir/bench/promql/wm-promql-check

promtool_dir=$build_dir/promtool
promtool=$promtool_dir/usr/bin/promtool
if [[ ! -x $promtool ]]; then
  download=$build_dir/promtool-download
  rm -rf "$download" "$promtool_dir"
  mkdir -p "$download"
  # apt-get download writes into the current folder.
  (cd "$download" && apt-get download -q prometheus >/dev/null 2>"$download/apt.log") || {
    cat "$download/apt.log" >&2
    echo "compare-promtool: cannot download Debian's prometheus package" >&2
    exit 1
  }
  dpkg-deb -x "$download"/prometheus_*.deb "$promtool_dir"
  rm -rf "$download"
fi
echo "compare-promtool: $("$promtool" --version 2>&1 | head -n 1)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$promtool" "$ours" "$work" "$table" "$ceph_rules" "$@" <<'PY'
import json, os, re, subprocess, sys

promtool, ours, work, table, ceph_rules = sys.argv[1:6]
extra_files = sys.argv[6:]

def read_table(path):
    """The cases of the grammar table: (line, mark, expression)."""
    cases = []
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        if line.startswith("|"):
            line_no, mark, expr = cases[-1]
            cases[-1] = (line_no, mark, expr + "\n" + line[1:].lstrip(" \t"))
            continue
        mark = "ok" if line.startswith("ok") else "error"
        cases.append((number, mark, line[len(mark):].lstrip(" \t")))
    return cases

def promtool_errors(path):
    """(group, rule number from 1) to promtool's refusal, for one rule file."""
    p = subprocess.run([promtool, "check", "rules", path], capture_output=True, text=True, errors="replace")
    errors = {}
    for line in (p.stdout + p.stderr).splitlines():
        m = re.search(r'group "(.*?)", rule (\d+), "[^"]*": (.*)', line)
        if m:
            errors[(m.group(1), int(m.group(2)))] = m.group(3)
    if p.returncode != 0 and not errors:
        sys.exit("compare-promtool: promtool failed on %s:\n%s%s" % (path, p.stdout, p.stderr))
    return errors

def our_answers(path):
    """(group, rule number from 1) to our answer ("ok" or the error), in file order."""
    p = subprocess.run([ours, "--rules", path], capture_output=True, text=True, errors="replace")
    if p.returncode not in (0, 3):
        sys.exit("compare-promtool: wm-promql-check failed on %s:\n%s" % (path, p.stderr))
    answers = {}
    for line in p.stdout.splitlines():
        m = re.match(r"(.*?)/(\d+): (.*)", line)
        if not m:
            sys.exit("compare-promtool: unexpected line from wm-promql-check: " + line)
        answers[(m.group(1), int(m.group(2)))] = m.group(3)
    return answers

def compare(name, path, label):
    """Runs both over one rule file; answers the disagreements and the rules
    promtool refuses."""
    theirs, mine = promtool_errors(path), our_answers(path)
    unknown = set(theirs) - set(mine)
    if unknown:
        sys.exit("compare-promtool: promtool names rules wm-promql-check does not read: %s" % sorted(unknown))
    disagreements = 0
    for key, answer in mine.items():
        if (key in theirs) != (answer != "ok"):
            disagreements += 1
            print("DISAGREE %s %s\n  promtool: %s\n  ours:     %s"
                  % (name, label(key), theirs.get(key, "ok"), answer))
    print("%s: %d expressions, %d refused by promtool, %d disagreements"
          % (name, len(mine), len(theirs), disagreements))
    return disagreements, theirs

def write_rules(path, exprs):
    """A rule file of one group. JSON is YAML; characters YAML refuses to hold
    raw (DEL, C1 controls, BOM, non-characters) are written as escapes."""
    rules = [{"record": "r%d" % i, "expr": e} for i, e in enumerate(exprs, 1)]
    text = json.dumps({"groups": [{"name": "g", "rules": rules}]}, ensure_ascii=False)
    text = re.sub("[\x7f-\x9f\ufeff\ufffe\uffff]", lambda m: "\\u%04x" % ord(m.group(0)), text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)

def compare_list(name, exprs, describe):
    path = os.path.join(work, "corpus.yml")
    write_rules(path, exprs)
    return compare(name, path, lambda key: describe(key[1] - 1))

failures = 0

cases = read_table(table)
found, refused = compare_list("grammar table", [expr for _, _, expr in cases],
                              lambda i: "line %d: %s" % (cases[i][0], json.dumps(cases[i][2], ensure_ascii=False)))
failures += found
for index, (line, mark, expr) in enumerate(cases, 1):
    decided = "error" if ("g", index) in refused else "ok"
    if decided != mark:
        failures += 1
        print("MARK line %d: %s is marked %s, promtool says %s" % (line, json.dumps(expr), mark, decided))

if os.path.exists(ceph_rules):
    found, _ = compare("Ceph alert rules", ceph_rules, lambda key: "group %s, rule %d" % key)
    failures += found
else:
    print("Ceph alert rules: %s is absent (scripts/setup installs ceph-prometheus-alerts)" % ceph_rules)

for extra in extra_files:
    exprs = [line.rstrip("\n") for line in open(extra, encoding="utf-8", errors="surrogateescape") if line.strip()]
    usable = [e for e in exprs if not any(0xDC80 <= ord(c) <= 0xDCFF for c in e)]
    if len(usable) != len(exprs):
        print("%s: %d expressions with bytes that are no UTF-8 left out (a rule file cannot hold them)"
              % (extra, len(exprs) - len(usable)))
    found, _ = compare_list(extra, usable, lambda i: json.dumps(usable[i], ensure_ascii=False))
    failures += found

print("compare-promtool: %s" % ("no disagreements" if failures == 0 else "%d disagreements" % failures))
sys.exit(1 if failures else 0)
PY
