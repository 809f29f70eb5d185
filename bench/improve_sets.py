#!/usr/bin/env python3
"""Set sizes with --improve, against the plain search of the same seeds.

Runs VARNO once per configuration and seed with SetMax 1 and --improve;
the console line "Improvement: A -> B strands" gives the plain search's
size A (its draws are those of a run without --improve) and the final size
B. Every final set is checked here against the rules, written plainly.
Prints a Markdown table of min / median / max of both, the time to reach
the final size and how the runs stopped.

    bench/improve_sets.py BINARY [--seeds N] [--parallel P] [--time S] [--jobs J]
                         [--patience M] [--cases NAME,NAME]

Each run is single-threaded unless --jobs is given; P runs go side by side
(keep P at most the number of idle cores, so each run has a core).
"""
import argparse
import concurrent.futures
import os
import re
import statistics
import subprocess
import tempfile

from default_config import config_text, settings

BASE = settings({"SetMax": "1"})
CASES = {
    "default": {},
    "GC_ends=y": {"GC_ends": "y"},
    "L_s 20 L_c 6 L_sl 6 rest off": {
        "L_s[bases]": "20", "L_c[bases]": "6", "L_sl[bases]": "6", "L_hp[base pairs]": "",
        "L_sc[bases]": "", "GC_min[bases]": "", "GC_max[bases]": ""},
}

COMP = str.maketrans("ACGT", "TGCA")


def comp(s):
    return s.translate(COMP)[::-1]


def violations(strands, cfg):
    """Every rule of a set, checked plainly; returns the first breach or ''."""
    ls, lc = int(cfg["L_s[bases]"]), int(cfg["L_c[bases]"])
    num = lambda k: int(cfg[k]) if cfg[k] else None
    hp, sc, sl = num("L_hp[base pairs]"), num("L_sc[bases]"), num("L_sl[bases]")
    gmin, gmax = num("GC_min[bases]"), num("GC_max[bases]")
    if sc is not None:
        sc -= sc % 2
        if hp is not None and 2 * hp <= sc:
            sc = None
    seen = set()
    for s in strands:
        if len(s) != ls or set(s) - set("ACGT"):
            return "length or letters: " + s
        gc = sum(c in "GC" for c in s)
        if (gmin is not None and gc < gmin) or (gmax is not None and gc > gmax):
            return "GC window: " + s
        if cfg["GC_ends"] == "y" and not (s[0] in "GC" and s[-1] in "GC"):
            return "GC ends: " + s
        if sc is not None and any(s[i:i + sc // 2] == comp(s[i + sc // 2:i + sc]) for i in range(ls - sc + 1)):
            return "self-complementary: " + s
        if hp is not None and any(s[a:a + hp] == comp(s[b:b + hp])
                                  for b in range(ls - hp + 1) for a in range(b - hp + 1)):
            return "hairpin: " + s
        if sl is not None and len({s[i:i + sl] for i in range(ls - sl + 1)}) != ls - sl + 1:
            return "sliding: " + s
        windows = {s[i:i + lc] for i in range(ls - lc + 1)}
        if windows & seen:
            return "set rule: " + s
        seen |= windows | {comp(w) for w in windows}
    return ""


def run(binary, case, seed, limit, jobs, patience):
    cfg = dict(BASE, **CASES[case])
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "config.txt"), "w") as f:
            f.write(config_text(cfg))
        args = [binary, "--batch", "--seed", str(seed), "--improve", "--improve-time", str(limit),
                "--jobs", str(jobs), "--improve-patience", str(patience), "-o", "out", "config.txt"]
        out = subprocess.run(args, cwd=d, capture_output=True, text=True, check=True).stdout
        m = re.search(r"Improvement: (\d+) -> (\d+) strands .*stopped: (.*); (\d+) moves, final size after ([0-9.e+-]+) s", out)
        with open(os.path.join(d, "out", "Set1.txt")) as f:
            lines = f.read().split("\n")
        strands = []
        for line in lines[2:]:
            if not line:
                break
            strands.append(line)
    before, after = int(m.group(1)), int(m.group(2))
    assert len(strands) == after, (case, seed, len(strands), after)
    bad = violations(strands, cfg)
    return before, after, float(m.group(5)), m.group(3), bad


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--seeds", type=int, default=10)
    ap.add_argument("--parallel", type=int, default=2)
    ap.add_argument("--time", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--patience", type=int, default=4000)
    ap.add_argument("--cases", default=",".join(CASES))
    a = ap.parse_args()
    cases = a.cases.split(",")
    with concurrent.futures.ThreadPoolExecutor(a.parallel) as pool:
        futures = {(c, s): pool.submit(run, os.path.abspath(a.binary), c, s, a.time, a.jobs, a.patience)
                   for c in cases for s in range(1, a.seeds + 1)}
        results = {k: f.result() for k, f in futures.items()}
    print(f"| configuration | plain search min / median / max | --improve min / median / max "
          f"| time to final size, median (max) | stopped by rule | rule breaches |")
    print("|---|---|---|---|---|---|")
    for c in cases:
        rs = [results[(c, s)] for s in range(1, a.seeds + 1)]
        b = [r[0] for r in rs]
        f = [r[1] for r in rs]
        t = [r[2] for r in rs]
        rule = sum(r[3].startswith("no gain") or r[3].startswith("set is full") for r in rs)
        bad = [r[4] for r in rs if r[4]]
        print(f"| {c} | {min(b)} / {statistics.median(b):g} / {max(b)} | {min(f)} / {statistics.median(f):g} / "
              f"{max(f)} | {statistics.median(t):.1f} s ({max(t):.1f} s) | {rule} of {len(rs)} | "
              f"{len(bad)}{' ' + bad[0] if bad else ''} |")
    print()
    print("per seed (plain -> improved, seconds to final size):")
    for c in cases:
        print(f"  {c}: " + ", ".join(f"{results[(c, s)][0]}->{results[(c, s)][1]} ({results[(c, s)][2]:.1f})"
                                     for s in range(1, a.seeds + 1)))


if __name__ == "__main__":
    main()
