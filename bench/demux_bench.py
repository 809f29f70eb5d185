#!/usr/bin/env python3
"""Demultiplexing side by side with cutadapt, on the same simulated reads.

  demux_bench.py VARNO WORKDIR [--reads N] [--jobs J] [--cutadapt-reads-100k N]

Makes in WORKDIR (with simulate_reads.py) three barcode sets: 96 barcodes
of 8 bases at Hamming distance 3 or more, 96 of 10 bases at
Sequence-Levenshtein distance 3 or more, and 100,000 of 12 bases at
Hamming distance 3 or more; and for each error rate (0.1 %, 1 %, 5 % per
base) N reads of each set: substitutions only for the Hamming sets,
substitutions, insertions and deletions a third of the rate each for the
Sequence-Levenshtein set. Every read is then demultiplexed by

  varno --demux SET --reads READS -o DIR [--demux-distance seqlev] [--jobs J]
  cutadapt -g ^file:SET [--no-indels] -e 1 --action=none
           --rename '{id} {adapter_name}' -o OUT.fastq READS [-j J]

(both correcting one error: VARNO's radius from the measured distance,
cutadapt's -e 1), timed on one core and on J, and each assignment is
compared with the origin in the read's id: correct, wrong (another
barcode) or unassigned (VARNO's ambiguous reads count as unassigned).
cutadapt with 100,000 barcodes reads the first --cutadapt-reads-100k
reads only (its figures are per read). Prints a Markdown table.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SIM = os.path.join(HERE, "simulate_reads.py")
RATES = [0.001, 0.01, 0.05]


def run(cmd, cwd, stdout=subprocess.DEVNULL):
    t = time.time()
    subprocess.run(cmd, cwd=cwd, check=True, stdout=stdout, stderr=subprocess.DEVNULL)
    return time.time() - t


def make_inputs(work, n):
    sets = {
        "96 Hamming": ("bc96.fa", ["--count", "96", "--length", "8", "--min-distance", "3"], "sub"),
        "96 Seq-Lev (indels)": ("sl96.fa", ["--count", "96", "--length", "10", "--min-distance", "3",
                                           "--distance", "seqlev"], "indel"),
        "100,000 Hamming": ("bc100k.fa", ["--count", "100000", "--length", "12", "--min-distance", "3"], "sub"),
    }
    for name, (fa, args, model) in sets.items():
        path = os.path.join(work, fa)
        if not os.path.exists(path):
            with open(path, "w") as f:
                subprocess.run([sys.executable, SIM, "barcodes", "--seed", "1"] + args, stdout=f, check=True)
        for rate in RATES:
            reads = os.path.join(work, f"{fa}.{rate}.fq")
            if os.path.exists(reads):
                continue
            errs = (["--sub", str(rate)] if model == "sub" else
                    ["--sub", str(rate / 3), "--ins", str(rate / 3), "--del", str(rate / 3)])
            with open(reads, "w") as f:
                subprocess.run([sys.executable, SIM, "reads", "--barcodes", path, "--reads", str(n), "--seed", "2"]
                               + errs, stdout=f, check=True)
    return sets


def head(src, dst, n):
    with open(src) as f, open(dst, "w") as g:
        for i, line in enumerate(f):
            if i >= 4 * n:
                break
            g.write(line)


def origins(reads):
    out = {}
    with open(reads) as f:
        for i, line in enumerate(f):
            if i % 4 == 0:
                p = line[1:].split()
                out[p[0]] = p[1][3:]
    return out


def score(pairs, origin):
    """pairs: (read id, assigned name or None)."""
    c = w = u = 0
    for rid, name in pairs:
        if name is None:
            u += 1
        elif name == origin[rid]:
            c += 1
        else:
            w += 1
    n = c + w + u
    return n, 100.0 * c / n, 100.0 * w / n, 100.0 * u / n


def varno_pairs(out, tsv):
    if tsv:
        with open(os.path.join(out, "assignments.tsv")) as f:
            next(f)
            for line in f:
                rid, _, name, _ = line.rstrip("\n").split("\t")
                yield rid, None if name in ("unassigned", "ambiguous") else name
        return
    for fn in os.listdir(out):
        if not fn.endswith(".fastq"):
            continue
        name = fn[:-6]
        with open(os.path.join(out, fn)) as f:
            for i, line in enumerate(f):
                if i % 4 == 0:
                    yield line[1:].split()[0], None if name in ("unassigned", "ambiguous") else name


def cutadapt_pairs(path):
    with open(path) as f:
        for i, line in enumerate(f):
            if i % 4 == 0:
                rid, name = line[1:].split()[:2]
                yield rid, None if name == "no_adapter" else name


def main():
    p = argparse.ArgumentParser()
    p.add_argument("varno")
    p.add_argument("work")
    p.add_argument("--reads", type=int, default=1000000)
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--cutadapt-reads-100k", type=int, default=100000)
    a = p.parse_args()
    os.makedirs(a.work, exist_ok=True)
    varno = os.path.abspath(a.varno)
    sets = make_inputs(a.work, a.reads)
    print(f"load before: {os.getloadavg()[0]:.1f} (1-minute average, {os.cpu_count()} cores)")
    print("| set | error rate | tool | reads | reads/s, 1 core | reads/s, "
          f"{a.jobs} cores | correct % | wrong % | unassigned % |")
    print("|---|---|---|---|---|---|---|---|---|")
    for name, (fa, _, model) in sets.items():
        big = fa == "bc100k.fa"
        for rate in RATES:
            reads = f"{fa}.{rate}.fq"
            origin = origins(os.path.join(a.work, reads))
            rows = []
            # VARNO: a FASTQ per barcode, or for 100,000 barcodes one table.
            base = [varno, "--demux", fa, "--reads", reads]
            if model == "indel":
                base += ["--demux-distance", "seqlev"]
            if big:
                base += ["--demux-tsv"]
            times = []
            for jobs in (1, a.jobs):
                out = os.path.join(a.work, f"out-{jobs}")
                shutil.rmtree(out, ignore_errors=True)
                times.append(run(base + ["-o", out, "--jobs", str(jobs)], a.work))
            pairs = list(varno_pairs(os.path.join(a.work, f"out-{a.jobs}"), big))
            n, c, w, u = score(pairs, origin)
            rows.append(("VARNO", n, n / times[0], n / times[1], c, w, u))
            if big:
                # The figures on the reads cutadapt reads too.
                first = {f"r{k}" for k in range(1, a.cutadapt_reads_100k + 1)}
                n2, c, w, u = score([p for p in pairs if p[0] in first], origin)
                rows.append((f"VARNO, first {n2:,}", n2, None, None, c, w, u))
            for jobs in (1, a.jobs):
                shutil.rmtree(os.path.join(a.work, f"out-{jobs}"), ignore_errors=True)
            # cutadapt, anchored 5' barcodes, one error.
            creads = reads
            if big:
                creads = f"{reads}.head.fq"
                head(os.path.join(a.work, reads), os.path.join(a.work, creads), a.cutadapt_reads_100k)
            cmd = ["cutadapt", "-g", f"^file:{fa}", "-e", "1", "--action=none", "--rename", "{id} {adapter_name}"]
            if model == "sub":
                cmd.append("--no-indels")
            times = []
            for jobs in (1, a.jobs):
                times.append(run(cmd + ["-j", str(jobs), "-o", f"ca-{jobs}.fq", creads], a.work))
            n, c, w, u = score(cutadapt_pairs(os.path.join(a.work, f"ca-{a.jobs}.fq")), origin)
            rows.append(("cutadapt", n, n / times[0], n / times[1], c, w, u))
            for jobs in (1, a.jobs):
                os.remove(os.path.join(a.work, f"ca-{jobs}.fq"))
            for tool, n, r1, rj, c, w, u in rows:
                speed = "| | |" if r1 is None else f"| {r1:,.0f} | {rj:,.0f} |"
                print(f"| {name} | {rate * 100:g} % | {tool} | {n:,} {speed} {c:.3f} | {w:.3f} | {u:.3f} |",
                      flush=True)
    print(f"load after: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
