#!/usr/bin/env python3
"""Set sizes with and without each energy window on the default configuration.

Runs the built varno on the default configuration (examples/default/config.txt:
L_s 24, L_c 5, SeqMax 1250, SetMax 2) with seeds 1..N, plain and with each
window, and prints a Markdown table of the median set size (over every set of
every seed), the range, the median wall time of a run and whether
`--check --energy` with the same window passes every set.

The bounds come from the figures of the plain sets, as --check --energy
reports them, so they bite for any energy model: the Tm window is the middle
half of the plain Tm values (and, tighter, their middle fifth), the hairpin and dimer
bounds are their medians (the median of each strand's most stable dimer, with
itself or a partner; tighter, its upper quartile, which three quarters of the
plain strands break), each widened by half of the last digit shown.

    python3 bench/energy_windows.py build/varno [SEEDS]    # default 5 seeds
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONFIG = os.path.join(ROOT, "examples", "default", "config.txt")
LINE = re.compile(r"^energy strand \d+ \S+: Tm (\S+) C, dG kcal/mol: hairpin (\S+), homodimer (\S+), "
                  r"heterodimer (\S+)")


def run(varno, work, out, args):
    t = time.monotonic()
    p = subprocess.run([varno, "--batch", "-o", out] + args + [CONFIG], cwd=work, capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit(f"{args}: status {p.returncode}: {p.stderr}")
    return time.monotonic() - t


def strands(work, out, n):
    text = open(os.path.join(work, out, f"Set{n}.txt")).read()
    return [l for l in text.splitlines()[2:] if re.fullmatch(r"[ACGT]+", l)]


def check(varno, work, path, args):
    p = subprocess.run([varno, "--check", path, "--energy"] + args + [CONFIG], cwd=work, capture_output=True,
                       text=True)
    return p.returncode, p.stdout


def figures(stdout):
    rows = []
    for line in stdout.splitlines():
        m = LINE.match(line)
        if m:
            het = m.group(4)
            rows.append((float(m.group(1)), float(m.group(2)), float(m.group(3)),
                         0.0 if het == "none" else float(het)))
    return rows


def main():
    varno = os.path.abspath(sys.argv[1])
    seeds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    work = tempfile.mkdtemp(prefix="varno-energy-windows-")
    try:
        # The bounds, from the plain sets of every seed.
        rows = []
        for seed in range(1, seeds + 1):
            run(varno, work, f"plain{seed}", ["--seed", str(seed)])
            for n in (1, 2):
                rows += figures(check(varno, work, f"plain{seed}/Set{n}.txt", [])[1])
        tms = sorted(r[0] for r in rows)
        q = statistics.quantiles(tms, n=4)
        deciles = statistics.quantiles(tms, n=10)
        hairpin = statistics.median(r[1] for r in rows)
        dimer = statistics.median(min(r[2], r[3]) for r in rows)
        dimer_q3 = statistics.quantiles([min(r[2], r[3]) for r in rows], n=4)[2]
        # The figures are shown with two decimals: each bound lies half a
        # digit beyond the value it comes from, so that strands shown with
        # that value keep to it.
        low, high, hp, dm = f"{q[0] - 0.005:.3f}", f"{q[2] + 0.005:.3f}", f"{hairpin - 0.005:.3f}", f"{dimer - 0.005:.3f}"
        mid_low, mid_high, dq3 = f"{deciles[3] - 0.005:.3f}", f"{deciles[5] + 0.005:.3f}", f"{dimer_q3 - 0.005:.3f}"
        cases = [("none", []),
                 (f"--tm-min {mid_low} --tm-max {mid_high} (middle fifth)", ["--tm-min", mid_low, "--tm-max", mid_high]),
                 (f"--dimer-min {dq3} (upper quartile)", ["--dimer-min", dq3]),
                 (f"--tm-min {low} --tm-max {high}", ["--tm-min", low, "--tm-max", high]),
                 (f"--tm-min {low}", ["--tm-min", low]),
                 (f"--tm-max {high}", ["--tm-max", high]),
                 (f"--hairpin-min {hp}", ["--hairpin-min", hp]),
                 (f"--dimer-min {dm}", ["--dimer-min", dm])]
        print(f"Default configuration, seeds 1..{seeds}, both sets of each run "
              f"({len(rows)} plain strands gave the bounds).\n")
        print("| window | median set size | range | median run time (s) | --check --energy with the window |")
        print("|---|---|---|---|---|")
        for name, args in cases:
            sizes, times, passed = [], [], True
            for seed in range(1, seeds + 1):
                out = f"w{len(times)}_{abs(hash(name)) % 10**6}"
                times.append(run(varno, work, out, ["--seed", str(seed)] + args))
                for n in (1, 2):
                    sizes.append(len(strands(work, out, n)))
                    status, _ = check(varno, work, f"{out}/Set{n}.txt", args)
                    passed = passed and status == 0
            print(f"| {name} | {statistics.median(sizes):g} | {min(sizes)}..{max(sizes)} | "
                  f"{statistics.median(times):.2f} | {'all pass' if passed else 'FAILS'} |")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
