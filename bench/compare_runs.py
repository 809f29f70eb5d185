#!/usr/bin/env python3
"""Runs two varno binaries on the same random seeded configurations and
compares everything they write: exit status, console text, standard error
and every file of the run (set files, run log and the --fasta and --tsv
exports; a file written by only one of them is a difference too), with
dates, durations and the build stamp masked. Prints one line per
difference and a summary; exits 1 when any run differs.

The configurations cover L_s 10 to 40, L_c 3 to 12, GC ends, the structure
tests on and off, included, neighbouring and forbidden files (forbidden
entries longer than 32 letters and in lower case among them) and L_ni above
and below L_c. Runs that take longer than the time limit with the base
binary are skipped (counted), so slow old builds stay usable; a new
binary that takes ten times that limit counts as different.

--options passes further options to both binaries, before the file name
(varno [options] config.txt), e.g. --options "--improve --improve-patience
300 --fasta --tsv" or --options "--walk --fasta --tsv". A case both refuse
with the same status and the same output is equal (counted as refused).

Usage: compare_runs.py [--cases N] [--seed S] [--timeout T] [--options OPTS] BASE NEW
"""
import argparse
import os
import random
import re
import shlex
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
    text = re.sub(r"(moves, final size after) \S+ s$", r"\1 <T> s", text, flags=re.M)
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


RUN_DIR = re.compile(r"^\d{8}_\d{6}$")


def written_files(work, files):
    """Every file the run left in its working directory, by name: the files
    of the run directory (named after the start time) by their bare names,
    anything else by its path with the run directory shown as <RUN>; the
    inputs only when the run changed them."""
    found = {}
    for root, dirs, names in os.walk(work):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            parts = os.path.relpath(path, work).split(os.sep)
            with open(path, "rb") as fh:
                body = fh.read().decode("utf-8", "surrogateescape")
            if len(parts) == 1 and files.get(name) == body:
                continue
            if RUN_DIR.match(parts[0]):
                parts[0] = "<RUN>"
            key = parts[1] if len(parts) == 2 and parts[0] == "<RUN>" else "/".join(parts)
            found[key] = mask(body)
    return found


def run(binary, files, timeout, options=()):
    work = tempfile.mkdtemp(prefix="varno-compare-")
    try:
        for name, body in files.items():
            with open(os.path.join(work, name), "w") as fh:
                fh.write(body)
        proc = subprocess.run([binary, *options, "config.txt"], cwd=work, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)
        out = {"status": str(proc.returncode), "stdout": mask(proc.stdout.decode()), "stderr": proc.stderr.decode()}
        written = written_files(work, files)
        out["files"] = " ".join(sorted(written))
        out.update(written)
        return out
    finally:
        shutil.rmtree(work)


def strand_lines(out):
    """Strand lines of the set files (the walk prints none on the console)."""
    pattern = re.compile(r"^(?:[ATGC]+ )?[ATGC]+$")
    return sum(1 for k, v in out.items() if re.match(r"^Set\d+\.txt$", k)
               for line in v.splitlines() if pattern.match(line))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("base")
    ap.add_argument("new")
    ap.add_argument("--cases", type=int, default=200)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--options", default="", help="options for both binaries, before the file name")
    # "--options --walk" would read --walk as an option of this script.
    argv = sys.argv[1:]
    for i in range(len(argv) - 1):
        if argv[i] == "--options":
            argv[i:i + 2] = ["--options=" + argv[i + 1]]
            break
    args = ap.parse_args(argv)
    options = shlex.split(args.options)
    args.base, args.new = os.path.abspath(args.base), os.path.abspath(args.new)
    rng = random.Random(args.seed)
    same = differ = skipped = refused = strands = set_strands = 0
    for case in range(args.cases):
        files = configuration(rng)
        try:
            base = run(args.base, files, args.timeout, options)
        except subprocess.TimeoutExpired:
            skipped += 1
            continue
        try:
            new = run(args.new, files, args.timeout * 10, options)
        except subprocess.TimeoutExpired:
            new = {"status": f"timeout after {args.timeout * 10:.0f} s"}
        if base == new:
            same += 1
            refused += base["status"] != "0"
            strands += len(re.findall(r"^\d+\. sequence: ", base["stdout"], flags=re.M))
            set_strands += strand_lines(base)
        else:
            differ += 1
            names = sorted(k for k in set(base) | set(new) if base.get(k) != new.get(k))
            detail = ""
            if "files" in names and "files" in new:
                only_base = sorted(set(base["files"].split()) - set(new["files"].split()))
                only_new = sorted(set(new["files"].split()) - set(base["files"].split()))
                detail = f" (only base: {' '.join(only_base) or '-'}; only new: {' '.join(only_new) or '-'})"
            if "status" in names:
                detail += f" (status base {base['status']}, new {new['status']})"
            print(f"case {case}: differs in {', '.join(names)}{detail}\n{files['config.txt']}", flush=True)
    print(f"{same} identical ({refused} of them refused by both with the same status and output), {differ} different, "
          f"{skipped} skipped (base slower than {args.timeout:.0f} s); {strands} strands on the console and "
          f"{set_strands} strand lines in the set files of the identical runs"
          + (f"; options: {' '.join(options)}" if options else ""))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
