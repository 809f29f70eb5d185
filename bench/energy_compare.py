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
With --families N: N cases of each family of strands (random, GC-extreme,
repeat-rich, designed hairpins and complementary pairs, temperatures 25 to
70 C, three condition sets) against ntthal: per family the median, 99th
percentile and worst absolute difference, the share within 0.5 kcal/mol and
the cases where VARNO's figure is less stable than ntthal's by more than
0.5 and by more than 0.1 kcal/mol (the first such case of each family is
named below the table).
"""
import argparse
import os
import random
import re
import statistics
import subprocess
import tempfile
import time

RESULT = re.compile(r"dS = (\S+)\s+dH = (\S+)\s+dG = (\S+)\s+t = (\S+)")
# A pair that always forms, between the pairs fed to ntthal -i: it marks
# where a pair without a structure printed nothing.
MARK_A = "GGGGCCCCGGGGCCCCGGGG"
MARK_B = "CCCCGGGGCCCCGGGGCCCC"


def strand(rng, low, high):
    return "".join(rng.choice("ACGT") for _ in range(rng.randint(low, high)))


def cond_args(cond):
    return [] if cond is None else ["-t", cond[0], "-mv", cond[1], "-dv", cond[2], "-n", cond[3], "-d", cond[4]]


def ntthal_batch(pairs, cond=None, mode=None):
    """dG in kcal/mol of each pair (0 where none forms), through ntthal -i (mode ANY, or -a MODE)."""
    text = "".join("%s,%s\n%s,%s\n" % (a, b, MARK_A, MARK_B) for a, b in pairs)
    out = subprocess.run(["ntthal", "-i"] + ([] if mode is None else ["-a", mode]) + cond_args(cond), input=text,
                         capture_output=True, text=True).stdout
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


COMPLEMENT = {"A": "T", "C": "G", "G": "C", "T": "A"}
DEFAULTS = ("37", "50", "0", "0", "50")
BUFFER = ("55", "200", "3", "0.8", "250")
COLD = ("25", "20", "0", "0", "10000")


def revcomp(s):
    return "".join(COMPLEMENT[c] for c in reversed(s))


def gc_strand(rng, low, high):
    gc = rng.choice([0.1, 0.9])
    return "".join(rng.choice("GC") if rng.random() < gc else rng.choice("AT") for _ in range(rng.randint(low, high)))


def repeat_strand(rng, low, high):
    unit = strand(rng, 2, 4)
    s = list((unit * 40)[:rng.randint(low, high)])
    for _ in range(rng.randint(0, 3)):
        s[rng.randrange(len(s))] = rng.choice("ACGT")
    return "".join(s)


def designed_hairpin(rng):
    stem = strand(rng, 4, 10)
    return strand(rng, 0, 5) + stem + strand(rng, 3, 12) + revcomp(stem) + strand(rng, 0, 5)


def designed_pair(rng):
    a = strand(rng, 18, 35)
    start = rng.randrange(0, len(a) - 10)
    piece = list(revcomp(a[start:start + rng.randint(10, min(20, len(a) - start))]))
    kind = rng.choice(["mismatch", "mismatches", "bulge", "bulge-top"])
    at = rng.randrange(2, len(piece) - 2)
    if kind == "mismatch":
        piece[at] = rng.choice([c for c in "ACGT" if c != piece[at]])
    elif kind == "mismatches":
        for k in (at, rng.randrange(2, len(piece) - 2)):
            piece[k] = rng.choice([c for c in "ACGT" if c != piece[k]])
    elif kind == "bulge":
        piece.insert(at, rng.choice("ACGT"))
    else:
        del piece[at]
    return a, strand(rng, 0, 8) + "".join(piece) + strand(rng, 0, 8)


def family_cases(rng, n):
    """(family, kind, conditions, a, b) for each case; b is None for hairpins."""
    cases = []
    for _ in range(n):
        cases.append(("random pairs 15-60", "dimer", DEFAULTS, strand(rng, 15, 60), strand(rng, 15, 60)))
        s = strand(rng, 15, 60)
        cases.append(("random homodimers 15-60", "dimer", DEFAULTS, s, s))
        cases.append(("random hairpins 15-60", "hairpin", DEFAULTS, strand(rng, 15, 60), None))
        cases.append(("GC-extreme pairs", "dimer", DEFAULTS, gc_strand(rng, 15, 40), gc_strand(rng, 15, 40)))
        s = gc_strand(rng, 15, 40)
        cases.append(("GC-extreme hairpins", "hairpin", DEFAULTS, s, None))
        cases.append(("repeat-rich pairs", "dimer", DEFAULTS, repeat_strand(rng, 15, 40), repeat_strand(rng, 15, 40)))
        cases.append(("repeat-rich hairpins", "hairpin", DEFAULTS, repeat_strand(rng, 15, 40), None))
        cases.append(("designed hairpins", "hairpin", DEFAULTS, designed_hairpin(rng), None))
        cases.append(("designed pairs",) + ("dimer", DEFAULTS) + designed_pair(rng))
        t = (str(rng.choice(range(25, 71, 5))),) + DEFAULTS[1:]
        cases.append(("pairs at 25-70 C", "dimer", t, strand(rng, 15, 40), strand(rng, 15, 40)))
        cases.append(("hairpins at 25-70 C", "hairpin", t, designed_hairpin(rng), None))
        for name, cond in (("55 C 200 mM 3 mM Mg", BUFFER), ("25 C 20 mM 10 uM", COLD)):
            s = strand(rng, 15, 40)
            cases.append(("pairs at " + name, "dimer", cond, s, strand(rng, 15, 40)))
            cases.append(("homodimers at " + name, "dimer", cond, s, s))
            cases.append(("hairpins at " + name, "hairpin", cond, designed_hairpin(rng), None))
    return cases


def families(args):
    rng = random.Random(args.seed)
    cases = family_cases(rng, args.families)
    ref = [None] * len(cases)
    for cond in sorted({c[2] for c in cases}):
        idx = [k for k, c in enumerate(cases) if c[2] == cond and c[1] == "dimer"]
        for k, v in zip(idx, ntthal_batch([(cases[k][3], cases[k][4]) for k in idx], cond)):
            ref[k] = v
    for k, c in enumerate(cases):
        if c[1] == "hairpin":
            ref[k] = ntthal_hairpin(c[3], c[2])
    varnos = {}
    mine = []
    for c in cases:
        if c[2] not in varnos:
            varnos[c[2]] = Varno(args.bench, c[2])
        mine.append(varnos[c[2]].ask("hairpin " + c[3] if c[4] is None else "dimer %s %s" % (c[3], c[4])))
    print("| Family | Cases | Median | 99th percentile | Worst | Within 0.5 | Less stable by > 0.5 | Less stable by > 0.1 |")
    print("|---|---|---|---|---|---|---|---|")
    names = []
    for c in cases:
        if c[0] not in names:
            names.append(c[0])
    notes = []
    for name in names:
        ks = [k for k, c in enumerate(cases) if c[0] == name]
        diffs = sorted(abs(mine[k] - ref[k]) for k in ks)
        n = len(diffs)
        within = sum(d <= 0.5 for d in diffs)
        above = [k for k in ks if mine[k] > ref[k] + 0.5]
        above1 = [k for k in ks if mine[k] > ref[k] + 0.1]
        print("| %s | %d | %.2f | %.2f | %.2f | %.1f %% | %d | %d |" % (
            name, n, statistics.median(diffs), diffs[min(n - 1, int(0.99 * n))], diffs[-1], 100.0 * within / n,
            len(above), len(above1)))
        if above1:
            k = above1[0]
            notes.append("%s: %s %s at %s: VARNO %.2f, ntthal %.2f" % (
                name, cases[k][3], cases[k][4] or "(hairpin)", ",".join(cases[k][2]), mine[k], ref[k]))
    for line in notes:
        print("- " + line)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("bench")
    ap.add_argument("--pairs", type=int, default=2000)
    ap.add_argument("--sets", type=int, default=50)
    ap.add_argument("--cpu", default="2")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--hairpins-at")
    ap.add_argument("--families", type=int, default=0)
    ap.add_argument("--ntthal-values", action="store_true",
                    help="the bench with the parameter values of primer3's files (varno --ntthal-values)")
    args = ap.parse_args()
    if args.ntthal_values:
        os.environ["VARNO_NTTHAL_VALUES"] = "1"
    if args.families:
        families(args)
        return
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
    # A file of this run's own, so that runs side by side do not share it.
    fd, pairs_file = tempfile.mkstemp(prefix="energy_compare_pairs_", suffix=".txt")
    with os.fdopen(fd, "w") as f:
        f.write("".join("%s,%s\n" % p for p in speed))
    t0 = time.time()
    with open(pairs_file) as f:
        subprocess.run(["taskset", "-c", args.cpu, "ntthal", "-i"], stdin=f, stdout=subprocess.DEVNULL, check=True)
    nt = args.pairs / (time.time() - t0)
    out = subprocess.run(["taskset", "-c", args.cpu, args.bench, "pairs", pairs_file, "20"],
                         capture_output=True, text=True, check=True).stdout
    os.unlink(pairs_file)
    mine = float(re.search(r": (\d+) pairs/s", out).group(1))
    print()
    print("| 24-mer pairs, one core | Pairs per second |")
    print("|---|---|")
    print("| ntthal -i | %.0f |" % nt)
    print("| VARNO EnergyDimer | %.0f (%.1fx) |" % (mine, mine / nt))


if __name__ == "__main__":
    main()
