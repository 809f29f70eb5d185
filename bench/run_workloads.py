#!/usr/bin/env python3
"""Runs the benchmark workloads W1-W5 with a built varno and prints, for each,
wall time, peak resident size, strands generated and the probe figures.

Every workload runs once, in a fresh temporary directory, with a config.txt
written here (always with a fixed Seed line, so runs are comparable), no
standard input, a time limit and an address-space cap. A run that exceeds the
cap is reported as killed (out of memory) instead of taking the machine down.

Probes: the program does not count its probes. Give the script the bench
build's varno-probes (the same program with a counter wrapped around the
checks strand assembly calls, see probe_counter.cpp) to get probes, probes/s
and the cost per probe over the first and the last tenth of the accepted
strands. With a plain varno those columns read n/a; the time per strand over
the two tenths comes from the console lines and is there in both cases.

Decisions: a build whose strand assembly decides a position at once
(ProbeNextPassing) has those calls counted in the probe columns instead:
one per position decision (the next passing candidate, or none).

Both builds in one run: --base BASE_VARNO runs every workload with BASE_VARNO
first and then with VARNO, gives both rows and the ratios of their times.

Usage: run_workloads.py [options] VARNO [WORKLOAD ...]
  WORKLOAD: W1 W2 W3 W4 W5 (default: all five), W3-lc10 .. W3-lc13 (W3 at a
  smaller L_c, to estimate the memory W3 needs), W3-est (all four of those).
"""
import argparse
import bisect
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from default_config import settings

SEED = 42
GIB = 1024 ** 3

DEFAULTS = settings({"Seed": str(SEED)})
KEYS = list(DEFAULTS)


def w3_at(lc):
    return {"L_s[bases]": "28", "L_c[bases]": str(lc), "L_hp[base pairs]": "", "L_sc[bases]": "",
            "L_sl[bases]": "", "GC_min[bases]": "", "GC_max[bases]": "", "SeqMax": "5", "SetMax": "1"}


WORKLOADS = {
    "W1": ("default configuration, SetMax 2", {"SetMax": "2"}),
    "W2": ("L_s 32, L_c 8, set grown until the search gives up",
           {"L_s[bases]": "32", "L_c[bases]": "8", "L_hp[base pairs]": "4", "L_sc[bases]": "6",
            "GC_min[bases]": "14", "GC_max[bases]": "18", "L_sl[bases]": "8", "GC_ends": "n", "SeqMax": "100000",
            "SetMax": "1", "MaxAttempt": "5", "TerminationFactor": "1"}),
    "W3": ("L_s 28, L_c 14, no structure or GC tests, SeqMax 5", w3_at(14)),
    "W4": ("100 neighbours, L_ni 9, L_s 24, L_c 7, SeqMax 5000, SetMax 3",
           {"L_c[bases]": "7", "SeqMax": "5000", "SetMax": "3", "Neighboring": "neighbours.txt",
            "L_ni[base pairs]": "9"}),
    "W5": ("L_s 24, L_c 12, no structure tests, SeqMax 50", 
           {"L_c[bases]": "12", "L_hp[base pairs]": "", "L_sc[bases]": "", "L_sl[bases]": "", "SeqMax": "50",
            "SetMax": "1"}),
}
for _lc in (10, 11, 12, 13):
    WORKLOADS[f"W3-lc{_lc}"] = (f"W3 at L_c {_lc} (memory estimate for W3)", w3_at(_lc))

STRAND_LINE = re.compile(r"^(?:[ATGC]+ )?[ATGC]+$")
STRAND_CONSOLE = re.compile(rb"^\d+\. sequence: ")
SET_SUMMARY = re.compile(r"^(\d+) sequences generated\. Maximum")


def write_config(work, overrides):
    values = dict(DEFAULTS)
    values.update(overrides)
    with open(os.path.join(work, "config.txt"), "w") as fh:
        fh.write("#benchmark workload\n")
        for key in KEYS:
            fh.write(f"{key}={values[key]}\n")
    if values["Neighboring"]:
        rng = random.Random(SEED)
        with open(os.path.join(work, values["Neighboring"]), "w") as fh:
            for _ in range(100):
                fh.write("".join(rng.choice("ATGC") for _ in range(24)) + "\n")


def child_pids(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as fh:
            return [int(p) for p in fh.read().split()]
    except OSError:
        return []


def vm_hwm_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as fh:
            for line in fh:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_one(varno, name, timeout, cap_bytes, keep):
    work = tempfile.mkdtemp(prefix=f"varno-bench-{name}-")
    write_config(work, WORKLOADS[name][1])
    print(f"running {name} in {work} ...", file=sys.stderr, flush=True)
    timefile = os.path.join(work, "time.txt")
    use_time = os.access("/usr/bin/time", os.X_OK)
    cmd = (["/usr/bin/time", "-f", "%e %M", "-o", timefile] if use_time else []) + [varno, "config.txt"]

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (cap_bytes, cap_bytes))

    # The console lines are read as they come (the program flushes every
    # line) and stamped: the strand lines give the time of every accepted
    # strand, the first set line the end of the setup.
    stamps = {"strands": [], "set_start": None}

    def read_console(stream, out):
        for line in iter(stream.readline, b""):
            now = time.monotonic()
            out.write(line)
            if STRAND_CONSOLE.match(line):
                stamps["strands"].append(now)
            elif stamps["set_start"] is None and line.startswith(b"Starting with set number"):
                stamps["set_start"] = now

    with open(os.path.join(work, "stdout.txt"), "wb", buffering=0) as out, \
            open(os.path.join(work, "stderr.txt"), "w") as err:
        t0 = time.monotonic()
        proc = subprocess.Popen(cmd, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=err,
                                preexec_fn=limit, start_new_session=True)
        reader = threading.Thread(target=read_console, args=(proc.stdout, out))
        reader.start()
        hwm, timed_out = 0, False
        try:
            while proc.poll() is None:
                for pid in [proc.pid] + child_pids(proc.pid):
                    hwm = max(hwm, vm_hwm_kib(pid))
                if time.monotonic() - t0 > timeout:
                    timed_out = True
                    break
                time.sleep(0.2)
        finally:
            if proc.poll() is None:  # time limit, or this script is being stopped
                os.killpg(proc.pid, signal.SIGKILL)  # the group this script started for the run
                proc.wait()
        t_exit = time.monotonic()
        reader.join()
    res = {"name": name, "wall": t_exit - t0, "rss_kib": hwm, "rc": proc.returncode, "work": work,
           "t0": t0, "t_exit": t_exit, "strand_times": stamps["strands"], "set_start": stamps["set_start"]}

    time_lines = open(timefile).read().splitlines() if use_time and os.path.exists(timefile) else []
    if time_lines and re.match(r"^[\d.]+ \d+$", time_lines[-1]):
        e, m = time_lines[-1].split()
        res["wall"], res["rss_kib"] = float(e), max(int(m), hwm)
    stderr = open(os.path.join(work, "stderr.txt"), errors="replace").read()
    signalled = next((int(m.group(1)) for l in time_lines for m in [re.match(r"Command terminated by signal (\d+)", l)] if m), None)
    exited = next((int(m.group(1)) for l in time_lines for m in [re.match(r"Command exited with non-zero status (\d+)", l)] if m), None)
    if timed_out:
        res["status"] = f"timeout ({timeout:.0f} s)"
    elif "bad_alloc" in stderr or signalled == signal.SIGKILL or proc.returncode == -signal.SIGKILL:
        res["status"] = f"killed: out of memory (cap {cap_bytes / GIB:.0f} GiB)"
    elif signalled is not None:
        res["status"] = f"killed by signal {signalled}"
    elif exited is not None or proc.returncode != 0:
        first = stderr.strip().splitlines()[:1]
        res["status"] = f"exit {exited if exited is not None else proc.returncode}" + (f": {first[0]}" if first else "")
    else:
        res["status"] = "ok"

    res["strands"], res["per_set"] = count_strands(work)
    res["last_lines"] = last_lines(os.path.join(work, "stdout.txt"), 2) + last_lines(os.path.join(work, "stderr.txt"), 1)
    res["trace"] = read_trace(os.path.join(work, "probe-trace.txt"))
    if not keep:
        shutil.rmtree(work, ignore_errors=True)
    return res


def last_lines(path, n):
    with open(path, errors="replace") as fh:
        return [line.rstrip("\n") for line in fh.readlines()[-n:] if line.strip()]


def count_strands(work):
    strands = 0
    for d in os.listdir(work):
        sub = os.path.join(work, d)
        if not os.path.isdir(sub):
            continue
        for f in os.listdir(sub):
            if re.match(r"^Set\d+\.txt$", f):
                with open(os.path.join(sub, f)) as fh:
                    strands += sum(1 for line in fh if STRAND_LINE.match(line.rstrip("\n")))
    per_set = []
    with open(os.path.join(work, "stdout.txt"), errors="replace") as fh:
        for line in fh:
            m = SET_SUMMARY.match(line)
            if m:
                per_set.append(int(m.group(1)))
    return strands, per_set


def read_trace(path):
    """Marks of varno-probes: (monotonic time, probes, probes that reached ForbiddenInProbe)."""
    if not os.path.exists(path):
        return None
    tr = {"marks": [], "complete": False}
    with open(path) as fh:
        for line in fh:
            f = line.split()
            if len(f) == 4 and f[0] in ("first", "tick", "end"):
                tr["marks"].append((float(f[3]), int(f[1]), int(f[2])))
                tr["complete"] = f[0] == "end"
    return tr if tr["marks"] else None


def probes_at(marks, t):
    """Probes counted up to time t, interpolated between the marks."""
    times = [m[0] for m in marks]
    i = bisect.bisect_right(times, t)
    if i == 0:
        return 0.0
    if i == len(marks):
        return float(marks[-1][1])
    (ta, pa, _), (tb, pb, _) = marks[i - 1], marks[i]
    return pa + (pb - pa) * (t - ta) / (tb - ta) if tb > ta else float(pa)


def figures(r):
    """The derived figures of one run; None where they cannot be had."""
    fg = dict.fromkeys(["setup", "first_s", "last_s", "tail", "probes", "pps", "first_us", "last_us", "ratio",
                        "tenths", "probes_per_strand"])
    times, tr = r["strand_times"], r["trace"]
    start = r["set_start"]
    if tr:
        start = tr["marks"][0][0]
        t_end = tr["marks"][-1][0]
        fg["probes"] = tr["marks"][-1][1]
        fg["pps"] = fg["probes"] / (t_end - start) if t_end > start else None
    if start is not None:
        fg["setup"] = start - r["t0"]
    if times:
        fg["tail"] = r["t_exit"] - times[-1]
    n = len(times)
    if start is None or n < 2:
        return fg
    k = max(1, n // 10)
    spans = [(start, times[k - 1]), (times[n - k - 1], times[n - 1])]
    fg["first_s"], fg["last_s"] = [(b - a) / k for a, b in spans]
    if tr:
        us = []
        for a, b in spans:
            dp = probes_at(tr["marks"], b) - probes_at(tr["marks"], a)
            us.append((b - a) / dp * 1e6 if dp > 0 else None)
        fg["first_us"], fg["last_us"] = us
        fg["tenths"] = [(1, k), (n - k + 1, n)]
        fg["probes_per_strand"] = [(probes_at(tr["marks"], b) - probes_at(tr["marks"], a)) / k for a, b in spans]
        if us[0] and us[1]:
            fg["ratio"] = us[1] / us[0]
    return fg


def fmt(v, pattern):
    return "n/a" if v is None else format(v, pattern)


def fmt_num(v):
    """Whole numbers from 1000 up, three significant digits below."""
    return "n/a" if v is None else format(v, ".0f" if v >= 1000 else ".3g")


def report(results, varno, cap_bytes, timeout, markdown):
    print(f"# VARNO workloads: {varno}")
    print(f"# each workload run once; Seed={SEED}; time limit {timeout:.0f} s; address-space cap "
          f"{cap_bytes / GIB:.0f} GiB")
    print("# wall = elapsed time of the whole run (/usr/bin/time %e); peak RSS = maximum resident set size "
          "(/usr/bin/time %M; sampled VmHWM for a stopped run)")
    print("# strands = strand lines in all set files; setup = start to the first probe (configuration, criton "
          "library); s/strand first|last 10% = time per strand over the first and the last tenth of the accepted "
          "strands (all sets in order); tail = time after the last accepted strand (the failing end)")
    print("# probes (varno-probes only) = calls of the in-strand test by strand assembly, one per candidate, or "
          "position decisions where the build decides a position at once; "
          "probes/s = probes / search time (first probe to exit); us/probe first|last 10% = time / probes over "
          "the same tenths")
    cols = ["workload", "status", "wall s", "peak RSS MiB", "strands", "setup s", "s/strand first 10%",
            "s/strand last 10%", "tail s", "probes", "probes/s", "us/probe first 10%", "us/probe last 10%",
            "last/first"]
    rows = []
    for r in results:
        fg = figures(r)
        rows.append([r.get("label", r["name"]), r["status"], fmt(r["wall"], ".2f"), fmt(r["rss_kib"] / 1024, ".1f"),
                     str(r["strands"]), fmt(fg["setup"], ".2f"), fmt_num(fg["first_s"]), fmt_num(fg["last_s"]),
                     fmt(fg["tail"], ".2f"), fmt(fg["probes"], "d"), fmt_num(fg["pps"]),
                     fmt_num(fg["first_us"]), fmt_num(fg["last_us"]), fmt(fg["ratio"], ".2f")])
    if markdown:
        print("| " + " | ".join(cols) + " |")
        print("|" + "|".join("---" for _ in cols) + "|")
        for row in rows:
            print("| " + " | ".join(row) + " |")
    else:
        widths = [max(len(c), *(len(row[i]) for row in rows)) for i, c in enumerate(cols)]
        print("  ".join(c.ljust(w) for c, w in zip(cols, widths)))
        for row in rows:
            print("  ".join(v.ljust(w) for v, w in zip(row, widths)))
    print()
    for r in results:
        line = f"{r.get('label', r['name'])}: {WORKLOADS[r['name']][0]}; strands per set {r['per_set'] or 'n/a'}"
        tr = r["trace"]
        if tr:
            _, p, f = tr["marks"][-1]
            line += f"; probes {p}, of which reached ForbiddenInProbe {f}"
            fg = figures(r)
            if fg["tenths"]:
                (a1, b1), (a2, b2) = fg["tenths"]
                pf, pl = fg["probes_per_strand"]
                line += (f"; probes per strand over strands {a1}-{b1}: {pf:.0f}, over strands {a2}-{b2}: {pl:.0f}")
            if not tr["complete"]:
                line += " (run stopped: probe counts up to the last mark)"
        if r["status"] != "ok":
            line += "; last output: " + " | ".join(r["last_lines"])
        print(line)
    for r in results:
        if r["name"].startswith("W3-lc") and r["status"] == "ok":
            lc = int(r["name"][5:])
            gib = r["rss_kib"] * 4 ** (14 - lc) / 1024 ** 2
            print(f"W3 memory estimate from L_c {lc}: {r['rss_kib'] / 1024:.0f} MiB x 4^{14 - lc} = {gib:.1f} GiB "
                  f"for the basis vectors (master and working copy); at L_c 14 the end length is 14 too (28 = 2 x 14), "
                  f"so the last vectors need as much again: about {2 * gib:.0f} GiB")


def stop(signum, _frame):
    sys.exit(f"stopped by signal {signum}")


def main():
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGHUP, stop)
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("varno", help="path to the varno binary (or the bench build's varno-probes)")
    ap.add_argument("workloads", nargs="*", help="W1..W5, W3-lc10..W3-lc13, W3-est (default W1..W5)")
    ap.add_argument("--timeout", type=float, default=1800, help="time limit per workload in seconds (1800)")
    ap.add_argument("--mem-cap", type=float, default=16, help="address-space cap per workload in GiB (16)")
    ap.add_argument("--keep", action="store_true", help="keep the temporary run directories")
    ap.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    ap.add_argument("--base", help="a second varno (the build to compare with), run before VARNO on every workload")
    args = ap.parse_args()
    varno = os.path.abspath(args.varno)
    if not os.access(varno, os.X_OK):
        sys.exit(f"not an executable: {args.varno}")
    names = []
    for w in args.workloads or ["W1", "W2", "W3", "W4", "W5"]:
        names += [f"W3-lc{lc}" for lc in (10, 11, 12, 13)] if w == "W3-est" else [w]
    for w in names:
        if w not in WORKLOADS:
            sys.exit(f"unknown workload: {w}")
    cap = int(args.mem_cap * GIB)
    builds = [("", varno)]
    if args.base:
        builds = [(" base", os.path.abspath(args.base)), (" new", varno)]
    results = []
    for w in names:
        for label, binary in builds:
            r = run_one(binary, w, args.timeout, cap, args.keep)
            r["label"] = w + label
            results.append(r)
            print(f"  {r['label']}: {r['status']}, {r['wall']:.2f} s, {r['rss_kib'] / 1024:.1f} MiB, "
                  f"{r['strands']} strands" + (f"  (kept in {r['work']})" if args.keep else ""), file=sys.stderr,
                  flush=True)
    report(results, " and ".join(b for _, b in builds), cap, args.timeout, args.markdown)
    if args.base:
        print()
        for k in range(0, len(results), 2):
            b, n = results[k], results[k + 1]
            same = "same strands" if b["strands"] == n["strands"] else "DIFFERENT strand counts"
            print(f"{b['name']}: base {b['wall']:.2f} s, new {n['wall']:.2f} s, "
                  f"{b['wall'] / max(n['wall'], 0.005):.0f} times faster (wall; 0.005 s floor); {same}")


if __name__ == "__main__":
    main()
