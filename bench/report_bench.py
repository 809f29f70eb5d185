#!/usr/bin/env python3
"""Sizes of the --report page and the time to open it in headless Chromium.

    python3 bench/report_bench.py build/varno [--shots DIR]

Cases: the default configuration, a 96-barcode order (docs/barcodes-96.txt,
with --energy), a --check of a failing set (the two sets of the default run
merged into one file, with one strand of too little GC), a 1,000-strand set
(with and without --energy), and a library of about 600,000 strands from
--walk. For each: the page's size, the wall time of headless Chromium
loading it and dumping its DOM (median of three; a blank page for
comparison), and the page's own load time from the browser's navigation
timing (loadEventEnd, median of three). With --shots, screenshots
(1200 x 3000) of the first three cases go into DIR.
"""
import json, os, re, shutil, statistics, subprocess, sys, tempfile, time

from default_config import config_text, settings

HERE = os.path.dirname(os.path.abspath(__file__))
BASE = settings()
PROBE = ("<script>window.addEventListener('load',function(){setTimeout(function(){var n=performance."
         "getEntriesByType('navigation')[0];var p=document.createElement('pre');p.id='probe';p.textContent="
         "String(n.loadEventEnd);document.body.appendChild(p);},0);});</script>")


def config(**changes):
    return config_text(dict(BASE, **changes))


def chromium(*args):
    exe = shutil.which("chromium")
    return [exe, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-extensions",
            "--user-data-dir=" + os.path.join(tempfile.gettempdir(), "varno-report-bench-profile"), *args]


def open_times(page):
    walls, loads = [], []
    probed = page + ".probe.html"
    open(probed, "w", encoding="utf-8").write(open(page, encoding="utf-8").read().replace("</body>", PROBE + "</body>"))
    for _ in range(3):
        t = time.monotonic()
        subprocess.run(chromium("--dump-dom", "file://" + page), capture_output=True, timeout=300)
        walls.append(time.monotonic() - t)
        out = subprocess.run(chromium("--dump-dom", "--virtual-time-budget=5000", "file://" + probed),
                             capture_output=True, text=True, timeout=300).stdout
        m = re.search(r'<pre id="probe">([\d.]+)</pre>', out)
        loads.append(float(m.group(1)) if m else float("nan"))
    return statistics.median(walls), statistics.median(loads)


def main():
    varno = os.path.abspath(sys.argv[1])
    shots = os.path.abspath(sys.argv[sys.argv.index("--shots") + 1]) if "--shots" in sys.argv else None
    work = tempfile.mkdtemp(prefix="varno-report-bench-")
    cases = []

    def run(name, conf, *args, cwd_name=None):
        d = os.path.join(work, cwd_name or name)
        os.makedirs(d, exist_ok=True)
        open(os.path.join(d, "config.txt"), "w").write(conf)
        t = time.monotonic()
        p = subprocess.run([varno, "--batch", *args, "--report", name + ".html", "config.txt"], cwd=d,
                           capture_output=True, text=True, timeout=3600)
        cases.append((name, os.path.join(d, name + ".html"), time.monotonic() - t, " ".join(args), p.returncode))
        return d

    d = run("default", config(), "--seed", "1158", "-o", "out")
    run("barcodes-96", open(os.path.join(HERE, "..", "docs", "barcodes-96.txt")).read(), "--energy", "-o", "out")
    strands = [l for n in (1, 2) for l in open(os.path.join(d, "out", f"Set{n}.txt")).read().splitlines()
               if re.fullmatch("[ACGT]{24}", l)]
    chk = os.path.join(work, "check")
    os.makedirs(chk)
    open(os.path.join(chk, "merged.txt"), "w").write("\n".join(strands + ["AAAAAAAAAATTTTTTTTTTCCCC"]) + "\n")
    run("check", config(), "--check", "merged.txt")
    thousand = dict(BASE, **{"L_c[bases]": "8", "L_hp[base pairs]": "4", "L_sc[bases]": "6", "GC_min[bases]": "10",
                             "GC_max[bases]": "14", "L_sl[bases]": "6", "SeqMax": "1000", "SetMax": "1",
                             "deltaG": "y"})
    run("set-1000", config(**thousand), "--seed", "1", "-o", "out")
    run("set-1000-energy", config(**thousand), "--seed", "1", "--energy", "-o", "out")
    run("walk-600000", config(**{"L_s[bases]": "25", "L_c[bases]": "12", "L_hp[base pairs]": "", "L_sc[bases]": "",
                                 "GC_min[bases]": "", "GC_max[bases]": "", "L_sl[bases]": "", "SeqMax": "600000",
                                 "SetMax": "1"}), "--seed", "1", "--walk", "-o", "out")
    blank = os.path.join(work, "blank.html")
    open(blank, "w").write("<!DOCTYPE html><html><body><p>blank</p></body></html>\n")
    wall, load = open_times(blank)
    print("| case | options | status | strands | page bytes | run s | chromium wall s | page load ms |")
    print("|---|---|---|---|---|---|---|---|")
    print(f"| blank page | | | | {os.path.getsize(blank)} | | {wall:.2f} | {load:.0f} |")
    for name, page, seconds, args, status in cases:
        text = open(page, encoding="utf-8").read()
        data = json.loads(re.search(r'id="varno-data">(.*?)</script>', text, re.S).group(1))
        n = sum(s["strands"] for s in data["sets"])
        wall, load = open_times(page)
        print(f"| {name} | `{args}` | {status} | {n} | {len(text.encode())} | {seconds:.1f} | {wall:.2f} | {load:.0f} |")
        if shots and name in ("default", "barcodes-96", "check"):
            subprocess.run(chromium("--screenshot=" + os.path.join(shots, f"report-{name}.png"),
                                    "--window-size=1200,3000", "file://" + page), capture_output=True, timeout=300)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
