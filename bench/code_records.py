#!/usr/bin/env python3
"""Sizes of `varno --code` beside the records of distance codes, one run per row.

Each row writes its configuration (the default file with the row's values in
place, SetMax 1), runs the builder under /usr/bin/time -v (one run per row,
one after the other, on one core: the builder is single-threaded), reads the
set's size from its count line, the wall time and the peak memory, and checks
the set once more with `varno --check --code` and the same options (rows of
at most --check-most strands; larger sets were checked by the run itself
before they were written). Prints a Markdown table.

    bench/code_records.py VARNO [--rows a,b,...] [--check-most N] [--time SECONDS]
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from default_config import config_text, settings  # noqa: E402


def plain(length, gc=None, seqmax=4000000000):
    """Settings of strands of one length with no rule but an optional GC window."""
    values = {"L_s[bases]": str(length), "L_c[bases]": "4", "L_hp[base pairs]": "", "L_sc[bases]": "",
              "GC_min[bases]": "", "GC_max[bases]": "", "L_sl[bases]": "", "GC_ends": "n",
              "SeqMax": str(seqmax), "SetMax": "1"}
    if gc:
        values["GC_min[bases]"], values["GC_max[bases]"] = str(gc[0]), str(gc[1])
    return values


# GC 40-60 %: the counts of G and C that lie in the window at each length.
def gc_40_60(length):
    return (-(-4 * length // 10), 6 * length // 10)


# name: (record, what, settings, options, forbidden.txt lines); BUILD_ONLY: options of
# the build that the second check does not take.
ROWS = {}
BUILD_ONLY = {}
ROWS["word-design"] = (128, "L_s 8, exactly 4 G/C, Hamming >= 4 also to reverse complements",
                       plain(8, (4, 4)), ["--min-hamming", "4", "--distance-rc"], [])
ROWS["word-design-orbits"] = ROWS["word-design"]
BUILD_ONLY["word-design-orbits"] = ["--code-orbits"]
for n, d, record in [(12, 3, 17214), (14, 3, 157197), (16, 5, 8777), (18, 5, 64521)]:
    ROWS[f"indel-{n}"] = (record, f"L_s {n}, GC 40-60 %, runs <= 2, no GGC, Sequence-Levenshtein >= {d}",
                          plain(n, gc_40_60(n)), ["--min-seqlev", str(d), "--max-run", "2"], ["GGC"])
# Over 14 bases the edit codes are drawn: as many draws as the time bound allows.
for n in (16, 18):
    BUILD_ONLY[f"indel-{n}"] = ["--code-draws", "4000000000"]
ROWS["hamming3-16-1e6"] = (1000000, "L_s 16, GC 40-60 %, runs <= 2, Hamming >= 3, SeqMax 10^6",
                           plain(16, gc_40_60(16), 1000000), ["--min-hamming", "3", "--max-run", "2"], [])
ROWS["hamming3-16-all"] = (None, "L_s 16, GC 40-60 %, runs <= 2, Hamming >= 3, no SeqMax",
                           plain(16, gc_40_60(16)), ["--min-hamming", "3", "--max-run", "2"], [])
A4 = {(8, 3): 2048, (8, 4): 352, (8, 5): 76, (9, 3): 8192, (9, 4): 1152, (9, 5): 256, (10, 3): 24576,
      (10, 4): 4192, (10, 5): 1024, (11, 3): 77056, (11, 4): 16384, (11, 5): 4096, (12, 3): 262144,
      (12, 4): 65536, (12, 5): 8192}
for (n, d), record in A4.items():
    ROWS[f"A4-{n}-{d}"] = (record, f"A4({n}, {d}), no other rule", plain(n), ["--min-hamming", str(d)], [])


def run_row(varno, name, row, check_most, seconds):
    record, what, values, options, forbidden = row
    with tempfile.TemporaryDirectory(prefix="varno-code-") as work:
        with open(os.path.join(work, "config.txt"), "w") as fh:
            fh.write(config_text(settings(values)))
        if forbidden:
            with open(os.path.join(work, "forbidden.txt"), "w") as fh:
                fh.write("".join(line + "\n" for line in forbidden))
        args = [varno, "--batch", "--seed", "1", "-o", "out", "--code"] + options + BUILD_ONLY.get(name, [])
        if seconds:
            args += ["--code-time", str(seconds)]
        start = time.time()
        done = subprocess.run(["/usr/bin/time", "-v"] + args + ["config.txt"], cwd=work,
                              capture_output=True, text=True)
        wall = time.time() - start
        rss = re.search(r"Maximum resident set size \(kbytes\): (\d+)", done.stderr)
        size = re.search(r"^(\d+) sequences generated\.", done.stdout, re.M)
        if done.returncode != 0 or not size:
            tail = (done.stderr.strip().split("\n") or [""])[0]
            return record, what, None, wall, rss and int(rss.group(1)), f"status {done.returncode}: {tail}"
        size = int(size.group(1))
        note = ""
        if size <= check_most:
            check = subprocess.run([varno, "--check", "out/Set1.txt", "--code"] + options + ["config.txt"],
                                   cwd=work, capture_output=True, text=True)
            note = "check passes" if check.returncode == 0 else f"CHECK FAILS ({check.returncode})"
        else:
            note = "checked by the run"
        improved = re.search(r"^Code improvement: .*$", done.stdout, re.M) or \
            re.search(r"^Construction: drawn.*$", done.stdout, re.M)
        if improved:
            note += "; " + improved.group(0).split(", stopped: ")[1].split(";")[0]
        return record, what, size, wall, int(rss.group(1)) if rss else None, note


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("varno")
    parser.add_argument("--rows", default=",".join(ROWS))
    parser.add_argument("--check-most", type=int, default=30000)
    parser.add_argument("--time", type=int, default=0, help="--code-time of every row (default: the builder's)")
    args = parser.parse_args()
    varno = os.path.abspath(args.varno)
    print(f"load before: {os.getloadavg()[0]:.2f}, cores: {os.cpu_count()}")
    print("| row | what | record | VARNO | time (s) | max RSS (MB) | note |")
    print("|---|---|---:|---:|---:|---:|---|")
    for name in args.rows.split(","):
        record, what, size, wall, rss, note = run_row(varno, name, ROWS[name], args.check_most, args.time)
        shown = f"{size:,}" if size is not None else "-"
        rec = f"{record:,}" if record else "-"
        mb = f"{rss / 1024:.0f}" if rss else "-"
        print(f"| {name} | {what} | {rec} | {shown} | {wall:.1f} | {mb} | {note} |", flush=True)
    print(f"load after: {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
