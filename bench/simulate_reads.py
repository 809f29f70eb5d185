#!/usr/bin/env python3
"""Barcode sets and simulated reads with known origin, for demultiplexing.

  simulate_reads.py barcodes --count N --length L --min-distance D
                   [--distance hamming|seqlev] [--seed S] > barcodes.fa
  simulate_reads.py reads --barcodes barcodes.fa --reads N [--sub R]
                   [--ins R] [--del R] [--insert-length K] [--seed S]
                   [--gzip] > reads.fastq

The barcode set is a seeded random greedy code: candidates drawn at random,
each kept when it lies at least D from every barcode kept so far (Hamming,
or Sequence-Levenshtein for --distance seqlev). For Hamming sets of more
than a few thousand barcodes only D = 3 is supported: the greedy then keeps
the radius-1 neighbourhood of every barcode in a hash and accepts a
candidate whose neighbourhood meets none of them.

Every read is one barcode with errors drawn base by base (a substitution
with rate --sub, an inserted base before it with rate --ins, the base
deleted with rate --del), followed by random bases up to a fixed read
length (the barcode's length plus --insert-length), as a sequencer reads a
fixed number of cycles. Its id names the origin and the errors:
  @r17 bc=bc42 errors=1
"""
import argparse
import gzip
import random
import sys

BASES = "ACGT"


def hamming(a, b):
    return sum(x != y for x, y in zip(a, b))


def edit_rows(a, b):
    """The last row and column of the edit-distance table of a and b."""
    prev = list(range(len(b) + 1))
    col = [prev[-1]]
    for i in range(1, len(a) + 1):
        cur = [i] + [0] * len(b)
        for j in range(1, len(b) + 1):
            cur[j] = min(prev[j - 1] + (a[i - 1] != b[j - 1]), prev[j] + 1, cur[j - 1] + 1)
        prev = cur
        col.append(cur[-1])
    return prev, col


def seqlev(a, b):
    """Sequence-Levenshtein distance: edits, with a free end on either side."""
    row, col = edit_rows(a, b)
    return min(min(row), min(col))


def greedy_small(count, length, dmin, dist, rng, tries):
    kept = []
    for _ in range(tries):
        if len(kept) == count:
            break
        cand = "".join(rng.choice(BASES) for _ in range(length))
        if all(dist(cand, b) >= dmin for b in kept):
            kept.append(cand)
    return kept


def ball1(s):
    yield s
    for i, c in enumerate(s):
        for x in BASES:
            if x != c:
                yield s[:i] + x + s[i + 1:]


def greedy_hamming3(count, length, rng, tries):
    """Barcodes at Hamming distance at least 3: disjoint radius-1 balls."""
    taken = set()
    kept = []
    for _ in range(tries):
        if len(kept) == count:
            break
        cand = "".join(rng.choice(BASES) for _ in range(length))
        near = list(ball1(cand))
        if any(n in taken for n in near):
            continue
        taken.update(near)
        kept.append(cand)
    return kept


def make_barcodes(args):
    rng = random.Random(args.seed)
    tries = args.count * 200 + 10000
    if args.distance == "hamming" and args.count > 2000:
        if args.min_distance != 3:
            sys.exit("simulate_reads.py: large Hamming sets only for --min-distance 3")
        kept = greedy_hamming3(args.count, args.length, rng, tries)
    else:
        dist = hamming if args.distance == "hamming" else seqlev
        kept = greedy_small(args.count, args.length, args.min_distance, dist, rng, tries)
    if len(kept) < args.count:
        sys.exit(f"simulate_reads.py: only {len(kept)} barcodes of {args.count} found; "
                 "lower the distance or raise the length")
    out = sys.stdout
    for k, s in enumerate(kept, 1):
        out.write(f">bc{k}\n{s}\n")


def read_fasta(path):
    names, seqs = [], []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith(">"):
                names.append(line[1:].split()[0])
                seqs.append("")
            elif line:
                seqs[-1] += line.upper()
    return names, seqs


def mutate(bc, rng, sub, ins, dele):
    out = []
    errors = 0
    for c in bc:
        if rng.random() < ins:
            out.append(rng.choice(BASES))
            errors += 1
        if rng.random() < dele:
            errors += 1
            continue
        if rng.random() < sub:
            out.append(rng.choice([x for x in BASES if x != c]))
            errors += 1
        else:
            out.append(c)
    return "".join(out), errors


def make_reads(args):
    rng = random.Random(args.seed)
    names, seqs = read_fasta(args.barcodes)
    length = len(seqs[0]) + args.insert_length
    out = gzip.open(sys.stdout.buffer, "wt") if args.gzip else sys.stdout
    buf = []
    for k in range(1, args.reads + 1):
        i = rng.randrange(len(seqs))
        part, errors = mutate(seqs[i], rng, args.sub, args.ins, args.dele)
        tail = "".join(rng.choices(BASES, k=max(0, length - len(part))))
        read = (part + tail)[:length]
        buf.append(f"@r{k} bc={names[i]} errors={errors}\n{read}\n+\n{'I' * len(read)}\n")
        if len(buf) >= 10000:
            out.write("".join(buf))
            buf = []
    out.write("".join(buf))
    out.flush()
    if args.gzip:
        out.close()


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = p.add_subparsers(dest="what", required=True)
    b = sub.add_parser("barcodes")
    b.add_argument("--count", type=int, required=True)
    b.add_argument("--length", type=int, required=True)
    b.add_argument("--min-distance", type=int, required=True)
    b.add_argument("--distance", choices=["hamming", "seqlev"], default="hamming")
    b.add_argument("--seed", type=int, default=1)
    r = sub.add_parser("reads")
    r.add_argument("--barcodes", required=True)
    r.add_argument("--reads", type=int, required=True)
    r.add_argument("--sub", type=float, default=0.0)
    r.add_argument("--ins", type=float, default=0.0)
    r.add_argument("--del", dest="dele", type=float, default=0.0)
    r.add_argument("--insert-length", type=int, default=50)
    r.add_argument("--seed", type=int, default=1)
    r.add_argument("--gzip", action="store_true")
    args = p.parse_args()
    if args.what == "barcodes":
        make_barcodes(args)
    else:
        make_reads(args)


if __name__ == "__main__":
    main()
