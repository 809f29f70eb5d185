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
plain strands break; likewise for the 3'-end dimers of --dimer3-min), each
widened by half of the last digit shown.

    python3 bench/energy_windows.py build/varno [SEEDS]    # default 5 seeds

With --ntthal, the same windows at three condition sets (ntthal's defaults;
55 C, 200 mM Na, 3 mM Mg, 0.8 mM dNTP, 250 nM; 25 C, 20 mM Na, 10 uM), the
bounds taken from the plain sets at those conditions, and every set made
with a window checked with primer3 at the same conditions: each strand's Tm
with oligotm -tp 1 -sc 1, each hairpin with ntthal -a HAIRPIN, each
homodimer and pair with ntthal (mode ANY), and for --dimer3-min with the
lower of ntthal's modes END1 and END2. A strand or pair is a violation
when primer3's figure lies beyond the bound; the margin is primer3's figure
less the bound (kcal/mol, or C for Tm: negative is a violation). Strands and
pairs beyond their bound by more than 0.1 are named below the table.
Arguments after the seeds (such as --ntthal-values) go to every run.

    python3 bench/energy_windows.py build/varno 5 --ntthal [VARNO ARGS]
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import energy_compare  # noqa: E402  (primer3 through ntthal -i, ntthal -a HAIRPIN)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONFIG = os.path.join(ROOT, "examples", "default", "config.txt")
LINE = re.compile(r"^energy strand \d+ \S+: Tm (\S+) C, dG kcal/mol: hairpin (\S+), homodimer (\S+), "
                  r"heterodimer (\S+)")
END3 = re.compile(r"; 3' dimer dG kcal/mol: homodimer (\S+), heterodimer (\S+)")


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
    p = subprocess.run([varno, "--check", path, "--energy", "--dimer3"] + args + [CONFIG], cwd=work,
                       capture_output=True, text=True)
    return p.returncode, p.stdout


def figures(stdout):
    rows = []
    for line in stdout.splitlines():
        m = LINE.match(line)
        if m:
            e = END3.search(line)
            num = [0.0 if v == "none" else float(v) for v in m.groups() + e.groups()]
            rows.append((num[0], num[1], num[2], num[3], min(num[4], num[5])))
    return rows


def bounds(rows):
    """The windows' bounds from the figures of the plain sets, each half a shown digit beyond its value."""
    tms = sorted(r[0] for r in rows)
    q = statistics.quantiles(tms, n=4)
    deciles = statistics.quantiles(tms, n=10)
    hairpin = statistics.median(r[1] for r in rows)
    dimers = [min(r[2], r[3]) for r in rows]
    dimer, dimer_q3 = statistics.median(dimers), statistics.quantiles(dimers, n=4)[2]
    low, high, hp, dm = f"{q[0] - 0.005:.3f}", f"{q[2] + 0.005:.3f}", f"{hairpin - 0.005:.3f}", f"{dimer - 0.005:.3f}"
    mid_low, mid_high, dq3 = f"{deciles[3] - 0.005:.3f}", f"{deciles[5] + 0.005:.3f}", f"{dimer_q3 - 0.005:.3f}"
    end3 = [r[4] for r in rows]
    d3, d3q3 = f"{statistics.median(end3) - 0.005:.3f}", f"{statistics.quantiles(end3, n=4)[2] - 0.005:.3f}"
    return [(f"--tm-min {mid_low} --tm-max {mid_high} (middle fifth)", ["--tm-min", mid_low, "--tm-max", mid_high]),
            (f"--dimer-min {dq3} (upper quartile)", ["--dimer-min", dq3]),
            (f"--tm-min {low} --tm-max {high}", ["--tm-min", low, "--tm-max", high]),
            (f"--tm-min {low}", ["--tm-min", low]), (f"--tm-max {high}", ["--tm-max", high]),
            (f"--hairpin-min {hp}", ["--hairpin-min", hp]), (f"--dimer-min {dm}", ["--dimer-min", dm]),
            (f"--dimer3-min {d3}", ["--dimer3-min", d3]), (f"--dimer3-min {d3q3} (upper quartile)", ["--dimer3-min", d3q3])]


def oligotm(strands, cond):
    """Tm in C of each strand by oligotm at the conditions (temperature, Na, Mg, dNTP mM, strands nM)."""
    return [float(subprocess.run(["oligotm", "-tp", "1", "-sc", "1", "-mv", cond[1], "-dv", cond[2], "-n", cond[3],
                                  "-d", cond[4], s], capture_output=True, text=True, check=True).stdout.split()[0])
            for s in strands]


def primer3_margins(strands, window, cond):
    """(item, margin) for every strand or pair the window bounds: primer3's figure less the bound."""
    opts = dict(zip(window[::2], (float(v) for v in window[1::2])))
    items = []
    if "--tm-min" in opts or "--tm-max" in opts:
        for s, tm in zip(strands, oligotm(strands, cond)):
            if "--tm-min" in opts:
                items.append((f"Tm {s} {tm:.2f}", tm - opts["--tm-min"]))
            if "--tm-max" in opts:
                items.append((f"Tm {s} {tm:.2f}", opts["--tm-max"] - tm))
    if "--hairpin-min" in opts:
        for s in strands:
            dg = energy_compare.ntthal_hairpin(s, cond)
            items.append((f"hairpin {s} {dg:.2f}", dg - opts["--hairpin-min"]))
    if "--dimer-min" in opts:
        pairs = [(a, strands[j]) for i, a in enumerate(strands) for j in range(i, len(strands))]
        for (a, b), dg in zip(pairs, energy_compare.ntthal_batch(pairs, cond)):
            items.append((f"dimer {a} + {b} {dg:.2f}", dg - opts["--dimer-min"]))
    if "--dimer3-min" in opts:
        # The 3'-end dimer of a pair: the lower of ntthal's modes END1 and END2.
        pairs = [(a, strands[j]) for i, a in enumerate(strands) for j in range(i, len(strands))]
        ends = zip(energy_compare.ntthal_batch(pairs, cond, "END1"), energy_compare.ntthal_batch(pairs, cond, "END2"))
        for (a, b), (dg1, dg2) in zip(pairs, ends):
            dg = min(dg1, dg2)
            items.append((f"3' dimer {a} + {b} {dg:.2f}", dg - opts["--dimer3-min"]))
    return items


CONDITION_SETS = [("defaults (37 C, 50 mM Na, 50 nM)", energy_compare.DEFAULTS),
                  ("55 C, 200 mM Na, 3 mM Mg, 0.8 mM dNTP, 250 nM", energy_compare.BUFFER),
                  ("25 C, 20 mM Na, 10 uM", energy_compare.COLD)]


def against_ntthal(varno, seeds, extra):
    """The windows at each condition set, every set checked with primer3 (see the module comment)."""
    work = tempfile.mkdtemp(prefix="varno-energy-windows-")
    named = []
    try:
        print(f"Default configuration, seeds 1..{seeds}, both sets of each run, varno arguments: "
              f"{' '.join(extra) or '(none)'}.\n")
        print("| conditions | window | sets | strands | checked | violations | worst margin (C or kcal/mol) |")
        print("|---|---|---|---|---|---|---|")
        for cname, cond in CONDITION_SETS:
            args = extra + ["--temperature", cond[0], "--monovalent", cond[1], "--divalent", cond[2], "--dntp",
                            cond[3], "--strand-conc", cond[4]]
            rows = []
            for seed in range(1, seeds + 1):
                # Without a window the conditions change no set: only the figures of its check.
                plain = f"c{cond[0]}plain{seed}"
                run(varno, work, plain, ["--seed", str(seed)])
                for n in (1, 2):
                    rows += figures(check(varno, work, f"{plain}/Set{n}.txt", args)[1])
            for k, (name, window) in enumerate(bounds(rows)):
                sets = total = checked = bad = 0
                worst = None
                for seed in range(1, seeds + 1):
                    out = f"c{cond[0]}w{k}s{seed}"
                    run(varno, work, out, ["--seed", str(seed)] + args + window)
                    for n in (1, 2):
                        found = strands(work, out, n)
                        sets, total = sets + 1, total + len(found)
                        for item, margin in primer3_margins(found, window, cond):
                            checked += 1
                            bad += margin < 0
                            worst = margin if worst is None else min(worst, margin)
                            if margin < -0.1:
                                named.append(f"{cname}, {name}, seed {seed}, Set{n}: {item} ({margin:+.2f})")
                print(f"| {cname} | {name} | {sets} | {total} | {checked} | {bad} | {worst:+.3f} |")
        for line in named:
            print(f"\n- {line}", end="")
        print()
    finally:
        shutil.rmtree(work)


def main():
    if "--ntthal" in sys.argv:
        rest = [a for a in sys.argv[1:] if a != "--ntthal"]
        seeds = int(rest[1]) if len(rest) > 1 else 5
        return against_ntthal(os.path.abspath(rest[0]), seeds, rest[2:])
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
        cases = [("none", [])] + bounds(rows)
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
