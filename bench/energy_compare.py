#!/usr/bin/env python3
"""The energy model beside primer3: agreement and speed (bench/ENERGY.md).

Usage: energy_compare.py ENERGY_BENCH [--pairs N] [--sets K] [--cpu C] [--seed S]
       energy_compare.py ENERGY_BENCH --hairpins-at T,MV,DV,DNTP,DNA [--pairs N] [--seed S]

Agreement: Tm against `oligotm -tp 1 -sc 1` (strands of 10 to 36 bases),
dG of dimers, hairpins and homodimers against ntthal (strands of 15 to 40
bases), at ntthal's default conditions: median, 99th percentile and worst
absolute difference, and the share within 0.1 C / 0.5 kcal/mol. Worst
partner: K random sets of 50 strands of 15 to 40 bases, all 1,225 pairs by
both; a set agrees when both name the same most stable pair; strands agree
when both name the same worst partner. Speed: the same 24-mer pairs through
`ntthal -i` and through `energy_bench pairs`, each pinned to one core.
With --hairpins-at: only the hairpins of N/2 random strands, at the
conditions given (temperature C, monovalent, divalent, dNTP mM, strands nM).
"""
import argparse
import os
import random
import re
import statistics
import subprocess
import time

RESULT = re.compile(r"dS = (\S+)\s+dH = (\S+)\s+dG = (\S+)\s+t = (\S+)")
# A pair that always forms, between the pairs fed to ntthal -i: it marks
# where a pair without a structure printed nothing.
MARK_A = "GGGGCCCCGGGGCCCCGGGG"
MARK_B = "CCCCGGGGCCCCGGGGCCCC"


def strand(rng, low, high):
    return "".join(rng.choice("ACGT") for _ in range(rng.randint(low, high)))


def ntthal_batch(pairs):
    """dG in kcal/mol of each pair (0 where none forms), through ntthal -i."""
    text = "".join("%s,%s\n%s,%s\n" % (a, b, MARK_A, MARK_B) for a, b in pairs)
    out = subprocess.run(["ntthal", "-i"], input=text, capture_output=True, text=True).stdout
    values = [float(m.group(3)) / 1000 for m in RESULT.finditer(out)]
    mark = values[-1]
    result, pending = [], None
    for v in values:
        if v == mark and pending is None:
            result.append(0.0)
        elif v == mark:
            result.append(pending)
            pending = None
        else:
            pending = v
    assert len(result) == len(pairs), (len(result), len(pairs))
    return result


def ntthal_hairpin(s, cond=None):
    at = [] if cond is None else ["-t", cond[0], "-mv", cond[1], "-dv", cond[2], "-n", cond[3], "-d", cond[4]]
    out = subprocess.run(["ntthal", "-a", "HAIRPIN"] + at + ["-s1", s], capture_output=True, text=True).stdout
    m = RESULT.search(out)
    return float(m.group(3)) / 1000 if m else 0.0


def oligotm(s):
    out = subprocess.run(["oligotm", "-tp", "1", "-sc", "1", "-mv", "50", "-dv", "0", "-n", "0", "-d", "50", s],
                         capture_output=True, text=True, check=True).stdout
    return float(out.split()[0])


class Varno:
    def __init__(self, binary, cond=("37", "50", "0", "0", "50")):
        self.p = subprocess.Popen([binary, "values"] + list(cond), stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)

    def ask(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        return float(self.p.stdout.readline().split()[0])


def summary(name, diffs, tol):
    diffs = sorted(diffs)
    n = len(diffs)
    within = sum(d <= tol for d in diffs)
    return "| %s | %d | %.4f | %.4f | %.4f | %d (%.1f %%) |" % (
        name, n, statistics.median(diffs), diffs[min(n - 1, int(0.99 * n))], diffs[-1], within, 100.0 * within / n)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bench")
    ap.add_argument("--pairs", type=int, default=2000)
    ap.add_argument("--sets", type=int, default=50)
    ap.add_argument("--cpu", default="2")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--hairpins-at")
    ap.add_argument("--ntthal-values", action="store_true",
                    help="the bench with the parameter values of primer3's files (varno --ntthal-values)")
    args = ap.parse_args()
    if args.ntthal_values:
        os.environ["VARNO_NTTHAL_VALUES"] = "1"
    rng = random.Random(args.seed)
    if args.hairpins_at:
        cond = args.hairpins_at.split(",")
        varno = Varno(args.bench, cond)
        hairpins = [strand(rng, 15, 40) for _ in range(args.pairs // 2)]
        print("| Figure | Cases | Median | 99th percentile | Worst | Within tolerance |")
        print("|---|---|---|---|---|---|")
        print(summary("Hairpin dG vs ntthal at %s (kcal/mol)" % args.hairpins_at,
                      [abs(varno.ask("hairpin " + s) - ntthal_hairpin(s, cond)) for s in hairpins], 0.5))
        return
    varno = Varno(args.bench)

    print("| Figure | Cases | Median | 99th percentile | Worst | Within tolerance |")
    print("|---|---|---|---|---|---|")
    tms = [strand(rng, 10, 36) for _ in range(args.pairs // 4)]
    print(summary("Tm vs oligotm (C)", [abs(varno.ask("tm " + s) - oligotm(s)) for s in tms], 0.1))
    pairs = [(strand(rng, 15, 40), strand(rng, 15, 40)) for _ in range(args.pairs)]
    ref = ntthal_batch(pairs)
    print(summary("Dimer dG vs ntthal (kcal/mol)",
                  [abs(varno.ask("dimer %s %s" % p) - r) for p, r in zip(pairs, ref)], 0.5))
    homo = [strand(rng, 15, 40) for _ in range(args.pairs // 2)]
    ref = ntthal_batch([(s, s) for s in homo])
    print(summary("Homodimer dG vs ntthal (kcal/mol)",
                  [abs(varno.ask("dimer %s %s" % (s, s)) - r) for s, r in zip(homo, ref)], 0.5))
    hairpins = [strand(rng, 15, 40) for _ in range(args.pairs // 2)]
    print(summary("Hairpin dG vs ntthal (kcal/mol)",
                  [abs(varno.ask("hairpin " + s) - ntthal_hairpin(s)) for s in hairpins], 0.5))

    sets_same = strands_same = strands = 0
    for _ in range(args.sets):
        vs = [strand(rng, 15, 40) for _ in range(50)]
        idx = [(i, j) for i in range(50) for j in range(i + 1, 50)]
        ref = ntthal_batch([(vs[i], vs[j]) for i, j in idx])
        mine = [varno.ask("dimer %s %s" % (vs[i], vs[j])) for i, j in idx]
        best = lambda vals: min(range(len(idx)), key=lambda k: (vals[k], idx[k]))
        sets_same += best(ref) == best(mine)
        for s in range(50):
            ks = [k for k, (i, j) in enumerate(idx) if s in (i, j)]
            strands += 1
            strands_same += min(ks, key=lambda k: (ref[k], k)) == min(ks, key=lambda k: (mine[k], k))
    print()
    print("Worst partner over %d random sets of 50 strands: the same most stable pair in %d sets (%.1f %%); "
          "the same worst partner for %d of %d strands (%.1f %%)." % (
              args.sets, sets_same, 100.0 * sets_same / args.sets, strands_same, strands,
              100.0 * strands_same / strands))

    speed = [(strand(rng, 24, 24), strand(rng, 24, 24)) for _ in range(args.pairs)]
    with open("/tmp/energy_compare_pairs.txt", "w") as f:
        f.write("".join("%s,%s\n" % p for p in speed))
    t0 = time.time()
    with open("/tmp/energy_compare_pairs.txt") as f:
        subprocess.run(["taskset", "-c", args.cpu, "ntthal", "-i"], stdin=f, stdout=subprocess.DEVNULL, check=True)
    nt = args.pairs / (time.time() - t0)
    out = subprocess.run(["taskset", "-c", args.cpu, args.bench, "pairs", "/tmp/energy_compare_pairs.txt", "20"],
                         capture_output=True, text=True, check=True).stdout
    mine = float(re.search(r": (\d+) pairs/s", out).group(1))
    print()
    print("| 24-mer pairs, one core | Pairs per second |")
    print("|---|---|")
    print("| ntthal -i | %.0f |" % nt)
    print("| VARNO EnergyDimer | %.0f (%.1fx) |" % (mine, mine / nt))


if __name__ == "__main__":
    main()
