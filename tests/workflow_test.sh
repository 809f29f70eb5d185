#!/usr/bin/env bash
# Runs the many-seeds workflow with 2 cores on a copy of the example and
# checks that best/ holds the largest set of all runs with its run's log;
# then once more with varno_options, which must rerun the runs it names.
# Exit 77 (skipped) when snakemake is not installed.
set -euo pipefail
varno=$1
example=$2
if ! command -v snakemake >/dev/null; then
  echo "snakemake is not installed (Debian package snakemake): workflow test skipped"
  exit 77
fi
work=$(mktemp -d /tmp/varno-workflow-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$example/." "$work"
cd "$work"
snakemake --cores 2 --config varno="$varno" seeds=4 first_seed=11 -q </dev/null

python3 - <<'PY'
import glob, os, re
sizes = {}
for path in glob.glob("runs/seed*/Set*.txt"):
    seed = int(re.search(r"seed(\d+)", path).group(1))
    count = int(re.search(r"\n(\d+) sequences generated\.\n", open(path).read()).group(1))
    sizes[(seed, os.path.basename(path))] = count
assert sorted({s for s, _ in sizes}) == [11, 12, 13, 14], sizes
best_sets = [n for n in os.listdir("best") if n.startswith("Set")]
assert len(best_sets) == 1, best_sets
best = open(os.path.join("best", best_sets[0])).read()
best_count = int(re.search(r"\n(\d+) sequences generated\.\n", best).group(1))
assert best_count == max(sizes.values()), (best_count, sizes)
seed = min(s for (s, n), c in sizes.items() if c == best_count and n == best_sets[0])
assert open("best/log.txt").read() == open("runs/seed%d/log.txt" % seed).read()
assert "Random seed: %d\n" % seed in open("best/log.txt").read()
rows = open("best/summary.tsv").read().splitlines()
assert rows[0] == "seed\tset\tbefore\tstrands\tbest" and len(rows) == 1 + len(sizes), rows
for row in rows[1:]:
    s, n, before, after, _ = row.split("\t")
    assert before == after == str(sizes[(int(s), "Set%s.txt" % n)]), row
print("best set: seed %d, %s, %d strands of %s" % (seed, best_sets[0], best_count, sorted(sizes.values())))
PY

# The same seeds with the improvement: the options are part of the rule's
# parameters, so the runs are made again, and the summary shows both sizes.
snakemake --cores 2 --config varno="$varno" seeds=2 first_seed=11 varno_options="--improve --improve-time 1" -q </dev/null
python3 - <<'PY'
import re
rows = [r.split("\t") for r in open("best/summary.tsv").read().splitlines()[1:]]
assert sorted({int(r[0]) for r in rows}) == [11, 12], rows
for s, n, before, after, _ in rows:
    log = open("runs/seed%s/log.txt" % s).read()
    outcome = re.search(r"\nSet %s: Improvement: (\d+) -> (\d+) strands" % n, log)
    assert outcome and outcome.groups() == (before, after), (s, n, before, after)
    assert int(before) <= int(after)
print("improved:", [(r[0], r[1], r[2] + " -> " + r[3]) for r in rows])
PY
