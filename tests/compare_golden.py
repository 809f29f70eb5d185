#!/usr/bin/env python3
"""Runs one golden case with the built varno and compares it, masked, with its expected files."""
import os, re, shutil, subprocess, sys, tempfile

CTIME = re.compile(r"(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9]\d \d\d:\d\d:\d\d \d{4}")


def mask_stdout(text):
    lines = text.split("\n")[21:]
    text = CTIME.sub("<CTIME>", "\n".join(lines))
    return re.sub(r"^(Overall|Create vectors|Create sequences): .* s$", r"\1: <T> s", text, flags=re.M)


def mask_set(text):
    text = CTIME.sub("<CTIME>", text)
    return re.sub(r"^Time needed to generate set takes .* seconds$", "Time needed to generate set takes <T> seconds", text, flags=re.M)


def mask_log(text):
    lines = text.split("\n")
    out = []
    for i, line in enumerate(lines):
        if line.startswith("VARNO-Version: 1158 "):
            line = "VARNO-Version: 1158 <BUILD>"
        if i > 0 and lines[i - 1].startswith("Calculation of deltaG based on"):
            line = "<DOI>"
        out.append(line)
    return "\n".join(out[:-10]) + "\n<NOTICE>" if len(out) >= 10 else "\n".join(out)


def main():
    binary, case = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="varno-golden-")
    try:
        for name in os.listdir(case):
            if name != "expected":
                shutil.copy(os.path.join(case, name), work)
        proc = subprocess.run([binary, "config.txt"], cwd=work, stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
        exp = os.path.join(case, "expected")
        got = {"exit-status": f"{proc.returncode}\n", "stdout.txt": mask_stdout(proc.stdout.decode()),
               "stderr.txt": proc.stderr.decode()}
        dirs = [d for d in os.listdir(work) if os.path.isdir(os.path.join(work, d))]
        for d in dirs:
            for name in os.listdir(os.path.join(work, d)):
                with open(os.path.join(work, d, name)) as fh:
                    text = fh.read()
                got[name] = mask_log(text) if name == "log.txt" else mask_set(text)
        failed = False
        for name in sorted(set(os.listdir(exp)) | (set(got) - {"exit-status"})):
            want = open(os.path.join(exp, name)).read() if os.path.exists(os.path.join(exp, name)) else None
            if want != got.get(name):
                failed = True
                print(f"MISMATCH {name}")
                if want is not None and got.get(name) is not None:
                    wl, gl = want.split("\n"), got[name].split("\n")
                    for k in range(max(len(wl), len(gl))):
                        a = wl[k] if k < len(wl) else "<none>"
                        b = gl[k] if k < len(gl) else "<none>"
                        if a != b:
                            print(f"  line {k + 1}: expected {a!r} got {b!r}")
                            break
                else:
                    print(f"  expected present: {want is not None}, produced: {got.get(name) is not None}")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
