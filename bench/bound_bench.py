#!/usr/bin/env python3
"""Sets at the bound: the trail cover before and after, and the letters at
the strand ends with and without --balanced-ends.

Runs two builds of varno side by side on the same machine, one case after
the other (never in parallel), pinned to one core with taskset when it is
there. Every set is checked by the plain check of the program itself
(`varno --check SET config.txt`, status 0 and "N pass, 0 fail"), never by
the walk's own forms. Prints Markdown tables.

    python3 bench/bound_bench.py BEFORE/varno AFTER/varno           # L_c 12 and 11, ends
    python3 bench/bound_bench.py BEFORE/varno AFTER/varno --large   # also L_s 40, L_c 14

BOUND_BENCH_CPU chooses the core (0 by default), BOUND_BENCH_SEEDS the
seeds of the trail cover cases (1 to 5 by default; the median is shown).
"""
import collections
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

from default_config import config_text, settings


def config(ls, lc, seqmax, setmax=1, gc=("", ""), lhp="", lsc="", lsl=""):
    return config_text(settings({"L_s[bases]": ls, "L_c[bases]": lc, "L_hp[base pairs]": lhp, "L_sc[bases]": lsc,
                          "GC_min[bases]": gc[0], "GC_max[bases]": gc[1], "L_sl[bases]": lsl, "SeqMax": seqmax,
                          "SetMax": setmax}))


def bound(ls, lc):
    """Window classes (a window with its reverse complement) over windows per strand."""
    classes = (4 ** lc + (4 ** (lc // 2) if lc % 2 == 0 else 0)) // 2
    return classes // (ls - lc + 1)


def strands_of(path):
    out = []
    for line in open(path):
        w = line.split()
        if len(w) == 1 and re.fullmatch("[ACGT]+", w[0]):
            out.append(w[0])
    return out


def run(varno, d, args, setmax=1):
    """Runs varno in d; returns (seconds, peak MiB, strands per set file)."""
    cmd = ["/usr/bin/time", "-f", "%e %M"]
    if shutil.which("taskset"):
        cmd += ["taskset", "-c", os.environ.get("BOUND_BENCH_CPU", "0")]
    cmd += [varno, "--batch", "--no-progress", "-o", "out"] + args + ["config.txt"]
    p = subprocess.run(cmd, cwd=d, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        raise SystemExit(f"{d}: status {p.returncode}\n{p.stderr[-2000:]}")
    elapsed, rss_kib = p.stderr.strip().splitlines()[-1].split()
    sets = []
    for k in range(1, setmax + 1):
        set_file = os.path.join(d, "out", f"Set{k}.txt")
        sets.append(strands_of(set_file))
        check(varno, d, f"out/Set{k}.txt", len(sets[-1]))
    return float(elapsed), int(rss_kib) / 1024, sets


def check(varno, d, set_file, n):
    """The plain check of the program: every strand against every rule."""
    p = subprocess.run([varno, "--check", set_file, "config.txt"], cwd=d, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    if p.returncode != 0 or f"{n} strands checked: {n} pass, 0 fail" not in p.stdout:
        raise SystemExit(f"{d}/{set_file}: the check failed\n{p.stdout[-2000:]}")


def fresh(work, name, text):
    d = os.path.join(work, name)
    if os.path.exists(d):
        shutil.rmtree(d)
    os.makedirs(d)
    with open(os.path.join(d, "config.txt"), "w") as f:
        f.write(text)
    return d


def cover_rows(before, after, work, ls, lc, seeds):
    b = bound(ls, lc)
    print(f"\nL_s {ls}, L_c {lc}, window rule only, bound {b:,}; seeds {', '.join(map(str, seeds))} "
          "(median of the strands; time and memory of the median seed's run)\n")
    print("| build | strands (median) | min | max | of the bound | time s | peak MiB |")
    print("|---|---|---|---|---|---|---|")
    for label, varno in (("before", before), ("after", after)):
        results = []
        for s in seeds:
            d = fresh(work, f"cover-{label}-{lc}-{s}", config(ls, lc, 100000000))
            elapsed, rss, sets = run(varno, d, ["--walk", "--seed", str(s)])
            results.append((len(sets[0]), elapsed, rss))
            shutil.rmtree(d)
        results.sort()
        n, elapsed, rss = results[len(results) // 2]
        counts = [r[0] for r in results]
        print(f"| {label} | {int(statistics.median(counts)):,} | {min(counts):,} | {max(counts):,} | "
              f"{100 * n / b:.3f} % | {elapsed:.2f} | {rss:.0f} |")


def composition(sets):
    first, last, n = collections.Counter(), collections.Counter(), 0
    for strands in sets:
        for s in strands:
            first[s[0]] += 1
            last[s[-1]] += 1
            n += 1
    fmt = lambda c: " ".join(f"{x} {100 * c[x] / max(n, 1):.0f}" for x in "ACGT")
    return n, fmt(first), fmt(last)


def ends_rows(before, after, work):
    print("\nFirst and last bases (per cent of the strands), seeds 1 to 5 pooled\n")
    print("| case | build | options | strands | first base A C G T | last base A C G T |")
    print("|---|---|---|---|---|---|")
    default = config(24, 5, 1250, setmax=2, gc=("11", "13"), lhp="3", lsc="4", lsl="5")
    cases = [
        ("defaults", before, "before", [], default, 2),
        ("defaults", after, "after", [], default, 2),
        ("defaults", after, "after", ["--balanced-ends"], default, 2),
        ("defaults, --improve-time 5", after, "after", ["--improve", "--improve-time", "5"], default, 1),
        ("defaults, --improve-time 5", after, "after", ["--balanced-ends", "--improve", "--improve-time", "5"],
         default, 1),
        ("L_s 25, L_c 12, window rule only", after, "after", ["--walk"], config(25, 12, 100000000), 1),
        ("L_s 25, L_c 12, GC 10-15, L_hp 5", after, "after", ["--walk"],
         config(25, 12, 100000000, gc=("10", "15"), lhp="5"), 1),
    ]
    for name, varno, label, options, text, setmax in cases:
        pooled = []
        for s in range(1, 6):
            d = fresh(work, "ends", text.replace("SetMax=2", f"SetMax={setmax}"))
            _, _, sets = run(varno, d, options + ["--seed", str(s)], setmax)
            pooled += sets
            if "--walk" in options:
                break  # a library of 600,000 strands needs no second seed
        n, first, last = composition(pooled)
        print(f"| {name} | {label} | {' '.join(options) or '-'} | {n:,} | {first} | {last} |")


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    before, after = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seeds = [int(s) for s in os.environ.get("BOUND_BENCH_SEEDS", "1 2 3 4 5").split()]
    work = tempfile.mkdtemp(prefix="varno-bound-bench-")
    try:
        cover_rows(before, after, work, 25, 12, seeds)
        cover_rows(before, after, work, 25, 11, seeds[:1])
        if "--large" in sys.argv:
            cover_rows(before, after, work, 40, 14, seeds[:1])
        ends_rows(before, after, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
