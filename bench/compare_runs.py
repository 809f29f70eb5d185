#!/usr/bin/env python3
"""Runs two varno binaries on the same random seeded configurations and
compares everything they write: console text, set files and run log, with
dates, durations and the build stamp masked. Prints one line per
difference and a summary; exits 1 when any run differs.

The configurations cover L_s 10 to 40, L_c 3 to 12, GC ends, the structure
tests on and off, included, neighbouring and forbidden files (forbidden
entries longer than 32 letters and in lower case among them) and L_ni above
and below L_c. Runs that take longer than the time limit with the base
binary are skipped (counted), so slow old builds stay usable.

Usage: compare_runs.py [--cases N] [--seed S] [--timeout T] BASE NEW
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

CTIME = re.compile(r"(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9]\d "
                   r"\d\d:\d\d:\d\d \d{4}")


def mask(text):
    text = CTIME.sub("<CTIME>", text)
    text = re.sub(r"^(Overall|Create vectors|Create sequences): .* s$", r"\1: <T> s", text, flags=re.M)
    text = re.sub(r"takes .* seconds$", "takes <T> seconds", text, flags=re.M)
    text = re.sub(r"^\*Compiled: .*\*$", "*Compiled: <BUILD>*", text, flags=re.M)
    return re.sub(r"^VARNO-Version: 1158 .*$", "VARNO-Version: 1158 <BUILD>", text, flags=re.M)


def text(rng, n, letters="ATGC"):
    return "".join(rng.choice(letters) for _ in range(n))


def configuration(rng):
    """config.txt and the sequence files of one random case."""
    ls = rng.randint(10, 40)
    lc = min(rng.randint(3, 12) if rng.random() < 0.15 else rng.randint(3, 9), ls)
    files = {}
    stem = rng.choice(["", "3", "4", "5"])
    sc = rng.choice(["", "2", "4", "6", "8"])
    gc_min = ls // 2 - rng.randint(0, 4)
    lines = {"L_s[bases]": ls, "L_c[bases]": lc, "L_hp[base pairs]": stem, "L_sc[bases]": sc,
             "GC_min[bases]": rng.choice(["", gc_min]), "GC_max[bases]": rng.choice(["", gc_min + rng.randint(0, 5)]),
             "L_sl[bases]": rng.choice(["", str(rng.randint(4, min(10, ls - 1)))]),
             "GC_ends": rng.choice("yn"), "SeqMax": rng.randint(5, 60), "SetMax": rng.randint(1, 2),
             "MaxAttempt": rng.randint(2, 6), "TerminationFactor": rng.randint(0, 2) if lc <= 6 else rng.randint(0, 1),
             "Included": "", "Neighboring": "", "L_ni[base pairs]": "", "deltaG": rng.choice("yn"),
             "Seed": rng.randint(0, 2 ** 32 - 1)}
    if rng.random() < 0.3:
        files["included.txt"] = "".join(text(rng, rng.randint(15, 35)) + "\n" for _ in range(rng.randint(1, 3)))
        lines["Included"] = "included.txt"
    if rng.random() < 0.3:
        files["neighbours.txt"] = "".join(text(rng, rng.randint(12, 30)) + "\n" for _ in range(rng.randint(1, 6)))
        lines["Neighboring"] = "neighbours.txt"
        lines["L_ni[base pairs]"] = max(2, lc + rng.randint(-2, 3))
    if rng.random() < 0.3:
        entries = []
        for _ in range(rng.randint(1, 6)):
            kind = rng.randint(0, 3)
            if kind == 0:
                entries.append(text(rng, rng.randint(33, 40)))
            elif kind == 1:
                entries.append(text(rng, rng.randint(3, 6), "atgc"))
            else:
                entries.append(text(rng, rng.randint(3, 6)))
        files["forbidden.txt"] = "".join(e + "\n" for e in entries)
    files["config.txt"] = "#comparison run\n" + "".join(f"{k}={v}\n" for k, v in lines.items())
    return files


def run(binary, files, timeout):
    work = tempfile.mkdtemp(prefix="varno-compare-")
    try:
        for name, body in files.items():
            with open(os.path.join(work, name), "w") as fh:
                fh.write(body)
        proc = subprocess.run([binary, "config.txt"], cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=timeout)
        out = {"status": str(proc.returncode), "stdout": mask(proc.stdout.decode()), "stderr": proc.stderr.decode()}
        for d in os.listdir(work):
            if os.path.isdir(os.path.join(work, d)):
                for name in os.listdir(os.path.join(work, d)):
                    with open(os.path.join(work, d, name)) as fh:
                        out[name] = mask(fh.read())
        return out
    finally:
        shutil.rmtree(work)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("base")
    ap.add_argument("new")
    ap.add_argument("--cases", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=60)
    args = ap.parse_args()
    args.base, args.new = os.path.abspath(args.base), os.path.abspath(args.new)
    rng = random.Random(args.seed)
    same = differ = skipped = strands = 0
    for case in range(args.cases):
        files = configuration(rng)
        try:
            base = run(args.base, files, args.timeout)
        except subprocess.TimeoutExpired:
            skipped += 1
            continue
        new = run(args.new, files, args.timeout * 10)
        if base == new:
            same += 1
            strands += len(re.findall(r"^\d+\. sequence: ", base["stdout"], flags=re.M))
        else:
            differ += 1
            names = sorted(k for k in set(base) | set(new) if base.get(k) != new.get(k))
            print(f"case {case}: differs in {', '.join(names)}\n{files['config.txt']}", flush=True)
    print(f"{same} identical, {differ} different, {skipped} skipped (base slower than {args.timeout:.0f} s); "
          f"{strands} strands in the identical runs")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
