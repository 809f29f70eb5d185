#!/usr/bin/env python3
"""Writes the reference table of the energy tests: melting temperatures
from primer3's oligotm and hairpin, dimer and homodimer free energies from
its ntthal, for seeded random strands at three sets of conditions.

Usage: make_reference.py OUT.tsv
Exits with 77 (skipped) when oligotm or ntthal is missing.
"""
import random
import re
import shutil
import subprocess
import sys

# temperature C, monovalent mM, divalent mM, dNTP mM, strands nM
CONDITIONS = [(37, 50, 0, 0, 50), (37, 50, 3, 0.8, 250), (55, 100, 1.5, 0.2, 1000)]
ROWS = {"tm": 40, "hairpin": 40, "dimer": 40, "homodimer": 20}
RESULT = re.compile(r"dS = (\S+)\s+dH = (\S+)\s+dG = (\S+)\s+t = (\S+)")


def strand(rng, low, high):
    return "".join(rng.choice("ACGT") for _ in range(rng.randint(low, high)))


def fmt(x):
    return "%g" % x


def oligotm(seq, cond):
    t, mv, dv, dntp, dna = cond
    out = subprocess.run(["oligotm", "-tp", "1", "-sc", "1", "-mv", fmt(mv), "-dv", fmt(dv), "-n", fmt(dntp),
                          "-d", fmt(dna), seq], capture_output=True, text=True, check=True).stdout
    return float(out.split()[0])


def ntthal(cond, mode, a, b=None):
    """dG in kcal/mol and Tm in C of the reported structure; 0 and 0 when none."""
    t, mv, dv, dntp, dna = cond
    args = ["ntthal", "-a", mode, "-t", fmt(t), "-mv", fmt(mv), "-dv", fmt(dv), "-n", fmt(dntp), "-d", fmt(dna),
            "-s1", a]
    if b is not None:
        args += ["-s2", b]
    out = subprocess.run(args, capture_output=True, text=True).stdout
    m = RESULT.search(out)
    if not m:
        return 0.0, 0.0
    return float(m.group(3)) / 1000, float(m.group(4))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if not shutil.which("oligotm") or not shutil.which("ntthal"):
        print("oligotm or ntthal (Debian package primer3) is not installed", file=sys.stderr)
        sys.exit(77)
    rng = random.Random(20261219)
    with open(sys.argv[1], "w") as out:
        out.write("kind\ttemp\tmonovalent\tdivalent\tdntp\tstrands\tseq1\tseq2\tvalue\ttm\n")
        for cond in CONDITIONS:
            head = "\t".join(fmt(x) for x in cond)
            for _ in range(ROWS["tm"]):
                s = strand(rng, 10, 36)
                out.write("tm\t%s\t%s\t-\t%.4f\t-\n" % (head, s, oligotm(s, cond)))
            for _ in range(ROWS["hairpin"]):
                s = strand(rng, 15, 40)
                g, t = ntthal(cond, "HAIRPIN", s)
                out.write("hairpin\t%s\t%s\t-\t%.4f\t%.4f\n" % (head, s, g, t))
            for _ in range(ROWS["dimer"]):
                s, u = strand(rng, 15, 40), strand(rng, 15, 40)
                g, t = ntthal(cond, "ANY", s, u)
                out.write("dimer\t%s\t%s\t%s\t%.4f\t%.4f\n" % (head, s, u, g, t))
            for _ in range(ROWS["homodimer"]):
                s = strand(rng, 15, 40)
                g, t = ntthal(cond, "ANY", s, s)
                out.write("dimer\t%s\t%s\t%s\t%.4f\t%.4f\n" % (head, s, s, g, t))


if __name__ == "__main__":
    main()
