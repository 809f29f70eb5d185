#!/usr/bin/env python3
"""Set sizes of --improve and --walk --improve against the bound, per row.

Runs each row's command for every seed (SetMax 1), at most P runs side by
side, each under /usr/bin/time -v for its peak memory. The console gives the
size before and after the improvement ("Improvement: A -> B strands"), or the
size of a run without it; every final set is checked by `varno --check`
(of the checking binary) and by the plain rules of bench/improve_sets.py.
Prints a Markdown table per row and the first/last base composition of the
improved sets.

    bench/improve_bound.py BEFORE AFTER [--parallel P] [--seeds 1,2,3] [--rows NAME,...]
                           [--builds before,after]
"""
import argparse
import collections
import concurrent.futures
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from default_config import config_text  # noqa: E402
from improve_sets import BASE, violations  # noqa: E402

CASES = {
    "default": {},
    "L_s 20, L_c 6, L_sl 6 only": {
        "L_s[bases]": "20", "L_c[bases]": "6", "L_sl[bases]": "6", "L_hp[base pairs]": "",
        "L_sc[bases]": "", "GC_min[bases]": "", "GC_max[bases]": ""},
    "L_s 30, L_c 8, L_hp 4, L_sc 4, GC 12-18, L_sl 6": {
        "L_s[bases]": "30", "L_c[bases]": "8", "L_hp[base pairs]": "4", "L_sc[bases]": "4",
        "GC_min[bases]": "12", "GC_max[bases]": "18", "L_sl[bases]": "6"},
}
# row name: (case, [(label, build, extra args)])
ROWS = {
    "default": ("default", [
        ("before --improve", "before", ["--improve"]),
        ("after --improve", "after", ["--improve"]),
        ("after --walk --improve", "after", ["--walk", "--improve"])]),
    "row4": ("L_s 20, L_c 6, L_sl 6 only", [
        ("before --improve", "before", ["--improve"]),
        ("after --improve", "after", ["--improve"]),
        ("after --walk --improve", "after", ["--walk", "--improve"])]),
    "row3-60": ("L_s 30, L_c 8, L_hp 4, L_sc 4, GC 12-18, L_sl 6", [
        ("before --walk (no improvement)", "before", ["--walk"]),
        ("before --improve", "before", ["--improve"]),
        ("after --improve", "after", ["--improve"]),
        ("after --walk --improve", "after", ["--walk", "--improve"])]),
    "row3-300": ("L_s 30, L_c 8, L_hp 4, L_sc 4, GC 12-18, L_sl 6", [
        ("before --walk --improve --improve-time 300", "before", ["--walk", "--improve", "--improve-time", "300"]),
        ("before --improve --improve-time 300", "before", ["--improve", "--improve-time", "300"]),
        ("after --walk --improve --improve-time 300", "after", ["--walk", "--improve", "--improve-time", "300"]),
        ("after --improve --improve-time 300", "after", ["--improve", "--improve-time", "300"])]),
    # The same against a build from before --walk --improve was allowed.
    "row3-300-old": ("L_s 30, L_c 8, L_hp 4, L_sc 4, GC 12-18, L_sl 6", [
        ("before --improve --improve-time 300", "before", ["--improve", "--improve-time", "300"]),
        ("after --walk --improve --improve-time 300", "after", ["--walk", "--improve", "--improve-time", "300"]),
        ("after --improve --improve-time 300", "after", ["--improve", "--improve-time", "300"])]),
}


def run(binary, checker, case, args, seed):
    cfg = dict(BASE, **CASES[case])
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "config.txt"), "w") as f:
            f.write(config_text(cfg))
        cmd = ["/usr/bin/time", "-v", binary, "--batch", "--no-progress", "--seed", str(seed)] + args + \
              ["-o", "out", "config.txt"]
        p = subprocess.run(cmd, cwd=d, capture_output=True, text=True)
        assert p.returncode == 0, (cmd, p.stderr[-2000:])
        rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr).group(1))
        wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): ([0-9:.]+)", p.stderr).group(1)
        parts = [float(x) for x in wall.split(":")]
        secs = parts[-1] + 60 * parts[-2] + (3600 * parts[-3] if len(parts) > 2 else 0)
        m = re.search(r"Improvement: (\d+) -> (\d+) strands .*stopped: (.*); (\d+) moves, final size after "
                      r"([0-9.e+-]+) s", p.stdout)
        with open(os.path.join(d, "out", "Set1.txt")) as f:
            lines = f.read().split("\n")
        strands = []
        for line in lines[2:]:
            if not line or line.startswith("No guarantee"):
                break
            strands.append(line)
        chk = subprocess.run([checker, "--check", "out/Set1.txt", "config.txt"], cwd=d, capture_output=True,
                             text=True)
        ok = chk.returncode == 0 and f"{len(strands)} strands checked: {len(strands)} pass, 0 fail" in chk.stdout
        bad = violations(strands, cfg)
    before = int(m.group(1)) if m else len(strands)
    after = int(m.group(2)) if m else len(strands)
    assert after == len(strands), (case, args, seed, after, len(strands))
    stop = m.group(3) if m else "-"
    return dict(before=before, after=after, secs=secs, rss=rss, stop=stop, ok=ok and not bad, bad=bad,
                first=collections.Counter(s[0] for s in strands), last=collections.Counter(s[-1] for s in strands))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--parallel", type=int, default=3)
    ap.add_argument("--seeds", default="1,2,3,4,5")
    ap.add_argument("--rows", default="default,row4,row3-60")
    ap.add_argument("--builds", default="before,after", help="run only the variants of these builds")
    a = ap.parse_args()
    seeds = [int(s) for s in a.seeds.split(",")]
    bins = {"before": os.path.abspath(a.before), "after": os.path.abspath(a.after)}
    jobs = []
    for row in a.rows.split(","):
        case, variants = ROWS[row]
        for label, build, args in variants:
            if build not in a.builds.split(","):
                continue
            for seed in seeds:
                jobs.append((row, label, build, tuple(args), seed))
    with concurrent.futures.ThreadPoolExecutor(a.parallel) as pool:
        fut = {j: pool.submit(run, bins[j[2]], bins["after"], ROWS[j[0]][0], list(j[3]), j[4]) for j in jobs}
        res = {j: f.result() for j, f in fut.items()}
    for row in a.rows.split(","):
        case, variants = ROWS[row]
        print(f"\n{case} (row {row}), seeds {a.seeds}:\n")
        print("| run | start (median) | final min / median / max | per seed | time s (median) | "
              "peak RSS MiB (max) | how it stopped | all checked |")
        print("|---|---|---|---|---|---|---|---|")
        for label, build, args in variants:
            if build not in a.builds.split(","):
                continue
            rs = [res[(row, label, build, tuple(args), s)] for s in seeds]
            fin = [r["after"] for r in rs]
            stops = collections.Counter(re.sub(r"\d+", "N", r["stop"]) for r in rs)
            print(f"| {label} | {statistics.median([r['before'] for r in rs]):g} | {min(fin)} / "
                  f"{statistics.median(fin):g} / {max(fin)} | {', '.join(str(f) for f in fin)} | "
                  f"{statistics.median([r['secs'] for r in rs]):.1f} | {max(r['rss'] for r in rs) / 1024:.1f} | "
                  f"{'; '.join(f'{k} ({v})' for k, v in stops.items())} | "
                  f"{'yes' if all(r['ok'] for r in rs) else 'NO ' + str([r['bad'] for r in rs])} |")
        print("\nFirst / last base of the final sets, per cent (all seeds pooled):\n")
        print("| run | strands | first A C G T | last A C G T |")
        print("|---|---|---|---|")
        for label, build, args in variants:
            if build not in a.builds.split(","):
                continue
            rs = [res[(row, label, build, tuple(args), s)] for s in seeds]
            fc = sum((r["first"] for r in rs), collections.Counter())
            lc = sum((r["last"] for r in rs), collections.Counter())
            n = sum(fc.values())
            pc = lambda c: " ".join(f"{round(100 * c[b] / n)}" for b in "ACGT")
            print(f"| {label} | {n} | {pc(fc)} | {pc(lc)} |")


if __name__ == "__main__":
    main()
