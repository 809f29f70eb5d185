#!/usr/bin/env python3
"""The strand walk under strand tests, near its class bound: two builds side
by side on the same machine, one run after the other (never in parallel),
each pinned to one core with taskset.

Every set is checked by the plain check of the program
(`varno --check SET config.txt` of the after build, status 0 and "N pass,
0 fail"), never by the walk's own forms. The class bound of each case is
counted by bench/class_bound.cpp (compiled here with g++), which tests
every window plainly. Prints Markdown tables.

    python3 bench/walk_classes_bench.py BEFORE/varno AFTER/varno          # every case
    python3 bench/walk_classes_bench.py BEFORE/varno AFTER/varno --quick  # without L_s 40, L_c 14

WALK_CLASSES_CPU chooses the core (0 by default).
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

from default_config import config_text, settings

RUNS = "AAAA\nCCCC\nGGGG\nTTTT\n"


def config(ls, lc, gc=("", ""), lhp="", lsc="", lsl=""):
    return config_text(settings({"L_s[bases]": ls, "L_c[bases]": lc, "L_hp[base pairs]": lhp, "L_sc[bases]": lsc,
                          "GC_min[bases]": gc[0], "GC_max[bases]": gc[1], "L_sl[bases]": lsl,
                          "SeqMax": 100000000, "SetMax": 1}))


# name, L_s, L_c, constraints, forbidden.txt, seeds, large
CASES = [
    ("GC 10-15, no run of 4, L_c 12", 25, 12, dict(gc=("10", "15")), RUNS, [1], False),
    ("GC 10-15, no run of 4, L_c 11", 25, 11, dict(gc=("10", "15")), RUNS, [1], False),
    ("L_s 40, L_c 14, GC 16-24, L_hp 5", 40, 14, dict(gc=("16", "24"), lhp="5"), None, [1], True),
    ("L_s 30, L_c 8, GC 12-18, L_hp 4, L_sc 4, L_sl 6", 30, 8, dict(gc=("12", "18"), lhp="4", lsc="4", lsl="6"),
     None, [1, 2, 3, 4, 5], False),
    ("GC 10-15, L_hp 5, L_c 12", 25, 12, dict(gc=("10", "15"), lhp="5"), None, [1], False),
    ("window rule only, L_c 12", 25, 12, {}, None, [1, 2, 3, 4, 5], False),
    ("window rule only, L_c 11", 25, 11, {}, None, [1], False),
]


def class_bound(tool, d, ls, lc, cons, forbidden):
    args = [tool, str(ls), str(lc)]
    if cons.get("gc"):
        args += ["--gc", cons["gc"][0], cons["gc"][1]]
    for key, flag in (("lhp", "--hp"), ("lsc", "--sc"), ("lsl", "--sl")):
        if cons.get(key):
            args += [flag, cons[key]]
    if forbidden:
        args += ["--forbidden", os.path.join(d, "forbidden.txt")]
    out = subprocess.run(args, stdout=subprocess.PIPE, text=True, check=True).stdout
    return int(re.search(r"bound (\d+)", out).group(1)), int(re.search(r"classes (\d+)", out).group(1))


def run(varno, checker, d, seed):
    """One walk of varno in d: (strands, seconds, peak MiB, stop line)."""
    out = os.path.join(d, "out")
    shutil.rmtree(out, ignore_errors=True)
    cmd = ["/usr/bin/time", "-v"]
    if shutil.which("taskset"):
        cmd += ["taskset", "-c", os.environ.get("WALK_CLASSES_CPU", "0")]
    cmd += [varno, "--batch", "--no-progress", "--walk", "--seed", str(seed), "-o", "out", "config.txt"]
    p = subprocess.run(cmd, cwd=d, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if p.returncode != 0:
        raise SystemExit(f"{d}: status {p.returncode}\n{p.stderr[-2000:]}")
    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", p.stderr).group(1)
    seconds = 0.0
    for part in wall.split(":"):
        seconds = seconds * 60 + float(part)
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr).group(1)) / 1024
    n = int(re.search(r"^(\d+) sequences generated", p.stdout, re.M).group(1))
    stop = "patience" if "Walk stopped:" in p.stdout else "no start left"
    c = subprocess.run([checker, "--check", "out/Set1.txt", "config.txt"], cwd=d, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, text=True)
    if c.returncode != 0 or f"{n} strands checked: {n} pass, 0 fail" not in c.stdout:
        raise SystemExit(f"{d}: the check failed\n{c.stdout[-2000:]}")
    shutil.rmtree(out)
    return n, seconds, rss, stop


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    before, after = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    quick = "--quick" in sys.argv
    work = tempfile.mkdtemp(prefix="varno-walk-classes-")
    tool = os.path.join(work, "class_bound")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "class_bound.cpp")
    subprocess.run(["g++", "-O2", "-std=c++17", "-o", tool, source], check=True)
    print("| case | seeds | bound (classes) | before | after | before % | after % | before s | after s "
          "| before MiB | after MiB | before stop | after stop |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    try:
        for k, (name, ls, lc, cons, forbidden, seeds, large) in enumerate(CASES):
            if quick and large:
                continue
            d = os.path.join(work, f"case{k}")
            os.makedirs(d)
            with open(os.path.join(d, "config.txt"), "w") as f:
                f.write(config(ls, lc, **cons))
            if forbidden:
                with open(os.path.join(d, "forbidden.txt"), "w") as f:
                    f.write(forbidden)
            b, classes = class_bound(tool, d, ls, lc, cons, forbidden)
            rows = {}
            for label, varno in (("before", before), ("after", after)):
                results = sorted(run(varno, after, d, s) for s in seeds)
                rows[label] = (results, results[len(results) // 2])
            (rb, mb), (ra, ma) = rows["before"], rows["after"]
            sizes = lambda rs: ", ".join(f"{r[0]:,}" for r in rs)
            nb = int(statistics.median(r[0] for r in rb))
            na = int(statistics.median(r[0] for r in ra))
            print(f"| {name} | {seeds[0]}-{seeds[-1]} | {b:,} ({classes:,}) | {nb:,}"
                  f"{' (' + sizes(rb) + ')' if len(seeds) > 1 else ''} | {na:,}"
                  f"{' (' + sizes(ra) + ')' if len(seeds) > 1 else ''} | {100 * nb / b:.2f} % | "
                  f"{100 * na / b:.2f} % | {mb[1]:.2f} | {ma[1]:.2f} | {mb[2]:.0f} | {ma[2]:.0f} | {mb[3]} | "
                  f"{ma[3]} |", flush=True)
            shutil.rmtree(d)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
