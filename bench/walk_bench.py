#!/usr/bin/env python3
"""Large libraries with --walk: size, time and peak memory on one core.

Runs the built varno (pinned to one core with taskset when it is there)
on the library settings, reads the set file, checks the set rule and the
strand rules of each set plainly, and prints a Markdown table. The
specified search is run at the same settings with a small SeqMax and
reported in strands per second.

    python3 bench/walk_bench.py build/varno            # every case
    python3 bench/walk_bench.py build/varno --quick    # without L_c 14 and the specified search

WALK_BENCH_CPU chooses the core (0 by default). The largest cases are
bound by memory latency: on a shared machine their times vary widely.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from default_config import config_text, settings

COMP = str.maketrans("ACGT", "TGCA")


def config(ls, lc, seqmax, gc=("", ""), lhp="", lsc="", lsl=""):
    return config_text(settings({"L_s[bases]": ls, "L_c[bases]": lc, "L_hp[base pairs]": lhp, "L_sc[bases]": lsc,
                          "GC_min[bases]": gc[0], "GC_max[bases]": gc[1], "L_sl[bases]": lsl, "SeqMax": seqmax,
                          "SetMax": 1, "Seed": 1}))


def bound(ls, lc):
    """Window classes (a window with its reverse complement) over windows per strand."""
    classes = (4 ** lc + (4 ** (lc // 2) if lc % 2 == 0 else 0)) // 2
    return classes // (ls - lc + 1)


def has_hairpin(s, stem):
    r = s.translate(COMP)[::-1]
    n = len(s)
    for i in range(n - stem):
        j = n - stem - i
        if r[i:i + stem] in s[:j]:
            return True
    return False


def check_set(strands, ls, lc, gc, lhp):
    """The set rule and the strand rules of the case, written plainly."""
    taken = set()
    for s in strands:
        assert len(s) == ls and set(s) <= set("ACGT"), s
        windows = [s[i:i + lc] for i in range(ls - lc + 1)]
        assert not any(w in taken for w in windows), s
        r = s.translate(COMP)[::-1]
        taken.update(windows)
        taken.update(r[i:i + lc] for i in range(ls - lc + 1))
        if gc[0] != "":
            c = s.count("G") + s.count("C")
            assert int(gc[0]) <= c <= int(gc[1]), s
        if lhp != "":
            assert not has_hairpin(s, int(lhp)), s


def run(varno, work, name, text, walk):
    d = os.path.join(work, name)
    os.makedirs(d)
    with open(os.path.join(d, "config.txt"), "w") as f:
        f.write(text)
    cmd = ["/usr/bin/time", "-f", "%e %M"]
    if shutil.which("taskset"):
        cmd += ["taskset", "-c", os.environ.get("WALK_BENCH_CPU", "0")]
    cmd += [varno, "--batch", "--no-progress", "-o", "out"] + (["--walk"] if walk else []) + ["config.txt"]
    t0 = time.monotonic()
    p = subprocess.run(cmd, cwd=d, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wall = time.monotonic() - t0
    if p.returncode != 0:
        raise SystemExit(f"{name}: status {p.returncode}\n{p.stderr[-2000:]}")
    elapsed, rss_kib = p.stderr.strip().splitlines()[-1].split()
    lines = open(os.path.join(d, "out", "Set1.txt")).read().split("\n")
    strands = []
    for line in lines[2:]:
        if not line or line.startswith("No guarantee"):
            break
        strands.append(line)
    library = float(re.search(r"Create vectors: (\S+) s", p.stdout).group(1))
    return strands, float(elapsed), int(rss_kib) / 1024, library


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    varno = os.path.abspath(sys.argv[1])
    quick = "--quick" in sys.argv
    constrained = dict(gc=("10", "15"), lhp="5")
    cases = [
        # name, L_s, L_c, SeqMax, constraints, walk
        ("windows, L_c 12", 25, 12, 1000000, {}, True),
        ("windows, L_c 12, SeqMax 150000", 25, 12, 150000, {}, True),
        ("windows, L_c 12, SeqMax 300000", 25, 12, 300000, {}, True),
        ("windows, L_c 11", 25, 11, 1000000, {}, True),
        ("GC 10-15, L_hp 5, L_c 12", 25, 12, 1000000, constrained, True),
        ("GC 10-15, L_hp 5, L_c 12, SeqMax 150000", 25, 12, 150000, constrained, True),
        ("GC 10-15, L_hp 5, L_c 12, SeqMax 300000", 25, 12, 300000, constrained, True),
    ]
    if not quick:
        cases += [
            ("windows, L_c 14, L_s 30, SeqMax 1000000", 30, 14, 1000000, {}, True),
            ("windows, L_c 14, L_s 30, SeqMax 3000000", 30, 14, 3000000, {}, True),
            ("windows, L_c 14, L_s 30", 30, 14, 100000000, {}, True),
            ("specified search: windows, L_c 12", 25, 12, 20, {}, False),
            ("specified search: GC 10-15, L_hp 5, L_c 12", 25, 12, 20, constrained, False),
        ]
    work = tempfile.mkdtemp(prefix="varno-walk-bench-")
    # Sets beyond two million strands are checked by a small C++ program.
    checker = None
    if shutil.which("g++"):
        checker = os.path.join(work, "walk_check")
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "walk_check.cpp")
        subprocess.run(["g++", "-O2", "-std=c++17", "-o", checker, source], check=True)
    print("| case | L_s | L_c | strands | bound | of bound | time s | strands/s | peak MiB | checked |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    try:
        for k, (name, ls, lc, seqmax, cons, walk) in enumerate(cases):
            strands, elapsed, rss, library = run(varno, work, f"case{k}", config(ls, lc, seqmax, **cons), walk)
            checked = "yes"
            if len(strands) <= 2000000:
                check_set(strands, ls, lc, cons.get("gc", ("", "")), cons.get("lhp", ""))
            elif checker:
                set_file = os.path.join(work, f"case{k}", "out", "Set1.txt")
                p = subprocess.run([checker, set_file, str(lc), str(ls)], stdout=subprocess.PIPE, text=True)
                if p.returncode != 0:
                    raise SystemExit(f"{name}: {p.stdout}")
                checked = "yes (set rule, walk_check)"
            else:
                checked = "no (too many for the plain check, no g++)"
            b = bound(ls, lc)
            search = max(elapsed - library, 1e-9) if not walk else max(elapsed, 1e-9)
            print(f"| {name} | {ls} | {lc} | {len(strands)} | {b} | {100 * len(strands) / b:.1f} % | "
                  f"{elapsed:.2f} | {len(strands) / search:.0f} | {rss:.0f} | {checked} |", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
