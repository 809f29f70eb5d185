#!/usr/bin/python3
"""The Python module's overhead beside the same work in C++ and in the program.

Usage: python_bench.py BUILD_DIR   (a build with -DVARNO_PYTHON=ON)

1. Tm of one 24-mer per call, 10^5 calls: varno.tm against a bare C++ loop
   over EnergyTm (bench/python_tm_loop.cpp, compiled here against the
   build's varno_core with -O2).
2. All pairs of 1,000 random 24-mers: varno.all_pairs against the energy
   part of `varno --check FILE --energy` (the check with --energy less the
   same check without it), both on JOBS threads (1 and 4). The check aligns
   only the pairs that can change its figures; all_pairs aligns every one.
3. All pairs of 150 random 24-mers, where `--check --energy --report`
   aligns every pair for the page's heatmap: the same work on both sides.
Each figure is the best of three runs.
"""
import os
import random
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1])
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(build, "python"))
import varno  # noqa: E402

STRAND = "ACGTACGTACGTAGCTAGCTAGCA"
CALLS = 100000


def best(fn, runs=3):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


work = tempfile.mkdtemp(prefix="varno-pybench-")
loop = os.path.join(work, "python_tm_loop")
subprocess.check_call(["g++", "-O2", "-std=c++20", "-I", os.path.join(source, "src"), "-I",
                       os.path.join(source, "src", "module"), os.path.join(source, "bench", "python_tm_loop.cpp"),
                       os.path.join(build, "libvarno_core.a"), "-lpthread", "-o", loop])
bare = min(float(subprocess.check_output([loop, STRAND, str(CALLS)]).split()[0]) for _ in range(3))
tm = varno.tm
python = best(lambda: [tm(STRAND) for _ in range(CALLS)]) / CALLS
print("| Tm of one 24-mer, 10^5 calls | per call | ratio |")
print("|---|---|---|")
print("| bare C++ (EnergyTm) | %.3f us | 1.00 |" % (bare * 1e6))
print("| Python (varno.tm) | %.3f us | %.2f |" % (python * 1e6, python / bare))

rng = random.Random(1158)
strands = ["".join(rng.choice("ACGT") for _ in range(24)) for _ in range(1000)]
path = os.path.join(work, "strands.txt")
with open(path, "w") as handle:
    handle.write("".join(s + "\n" for s in strands))
config = os.path.join(work, "config.txt")
with open(config, "w") as handle:
    handle.write(varno._varno.default_config())
program = os.path.join(build, "varno")


def check(*extra, strands_file=path):
    subprocess.run([program, "--check", strands_file, *extra, config], stdout=subprocess.DEVNULL, check=False)


print()
print("| All pairs of 1,000 24-mers | jobs | seconds | ratio |")
print("|---|---|---|---|")
for jobs in (1, 4):
    plain = best(lambda: check())
    energy = best(lambda: check("--energy", "--jobs=%d" % jobs))
    pairs = best(lambda: varno.all_pairs(strands, jobs=jobs))
    part = energy - plain
    print("| program, energy part of --check --energy | %d | %.2f | 1.00 |" % (jobs, part))
    print("| Python, varno.all_pairs | %d | %.2f | %.2f |" % (jobs, pairs, pairs / part))

few = strands[:150]
few_path = os.path.join(work, "few.txt")
with open(few_path, "w") as handle:
    handle.write("".join(s + "\n" for s in few))
page = os.path.join(work, "page.html")
print()
print("| All pairs of 150 24-mers, every pair on both sides | jobs | seconds | ratio |")
print("|---|---|---|---|")
for jobs in (1, 4):
    plain = best(lambda: check("--report=" + page, strands_file=few_path))
    energy = best(lambda: check("--energy", "--jobs=%d" % jobs, "--report=" + page, strands_file=few_path))
    pairs = best(lambda: varno.all_pairs(few, jobs=jobs))
    part = energy - plain
    print("| program, energy part of --check --energy --report | %d | %.3f | 1.00 |" % (jobs, part))
    print("| Python, varno.all_pairs | %d | %.3f | %.2f |" % (jobs, pairs, pairs / part))
