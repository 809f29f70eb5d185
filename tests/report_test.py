#!/usr/bin/env python3
"""The HTML report of --report, tested as its readers meet it.

Usage: report_test.py VARNO figures|browser

figures: the numbers in the page's data block are those of strands.tsv of
the same run (GC, deltaG), its histograms and base counts add up to the
strands, the nearest approach agrees with a plain pairwise search, a large
--walk library is aggregated (no per-strand lists, a small page), and the
page of a failing --check holds the console's tally and failing strands.

browser: the pages of a small run (with --energy, so the heatmap is drawn)
and of a failing check opened in headless Chromium: no console error, every
plot present with a non-zero size, and a screenshot that is not blank.
Ends with status 77 (skipped) when chromium is not installed.
"""
import collections, html, json, os, re, shutil, struct, subprocess, sys, tempfile, zlib

CONFIG = """L_s[bases]=24
L_c[bases]=5
L_hp[base pairs]=3
L_sc[bases]=4
GC_min[bases]=11
GC_max[bases]=13
L_sl[bases]=5
GC_ends=n
SeqMax=1250
SetMax=2
MaxAttempt=50
TerminationFactor=1
Included=
Neighboring=
L_ni[base pairs]=
deltaG=y
"""
COMP = str.maketrans("ACGT", "TGCA")
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what)


def run(varno, cwd, *args):
    p = subprocess.run([varno, "--batch", *args], cwd=cwd, capture_output=True, text=True, timeout=240)
    return p.returncode, p.stdout, p.stderr


def page_data(path):
    text = open(path, encoding="utf-8").read()
    m = re.search(r'<script type="application/json" id="varno-data">(.*?)</script>', text, re.S)
    return text, json.loads(m.group(1))


def longest_shared(strands):
    """Per strand the longest stretch also in another strand or its reverse complement, plainly."""
    out = []
    for i, s in enumerate(strands):
        best = 0
        others = [t for j, t in enumerate(strands) if j != i]
        others += [t.translate(COMP)[::-1] for t in others]
        for a in range(len(s)):
            for b in range(a + best + 1, len(s) + 1):
                if any(s[a:b] in t for t in others):
                    best = b - a
                else:
                    break
        out.append(best)
    return out


def histogram_total(h):
    return sum(h["counts"])


def figures(varno, tmp):
    work = os.path.join(tmp, "run")
    os.makedirs(work)
    open(os.path.join(work, "config.txt"), "w").write(CONFIG)
    status, out, err = run(varno, work, "--seed", "7", "--tsv", "config.txt", "--report", "page.html")
    check(status == 0, f"run with --report ends with 0, not {status}: {err}")
    text, data = page_data(os.path.join(work, "page.html"))
    rundir = [d for d in os.listdir(work) if re.fullmatch(r"\d{8}_\d{6}", d)][0]
    rows = [line.split("\t") for line in open(os.path.join(work, rundir, "strands.tsv")).read().splitlines()[1:]]
    check(data["kind"] == "run" and data["seed"] == "7", "the page names the run and its seed")
    check(len(data["sets"]) == 2, "one section per set")
    for k, s in enumerate(data["sets"]):
        tsv = [r for r in rows if r[0] == str(k + 1)]
        check(s["strands"] == len(tsv) and s["sequence"] == [r[2] for r in tsv], f"set {k + 1}: strands as in the TSV")
        check(s["gc"] == [int(r[3]) for r in tsv], f"set {k + 1}: GC as in the TSV")
        check(s["deltaG"] == [float(r[4]) for r in tsv], f"set {k + 1}: deltaG as in the TSV")
        for name in ("hist_gc", "hist_tm", "hist_deltaG", "hist_nearest"):
            check(histogram_total(s[name]) == len(tsv), f"set {k + 1}: {name} adds up to the strands")
        gc_counts = collections.Counter(s["gc"])
        h = s["hist_gc"]
        check(all(h["counts"][int(g - h["lo"])] == c for g, c in gc_counts.items()), f"set {k + 1}: GC bins")
        expect = [[sum(1 for q in s["sequence"] if q[p] == b) for b in "ACGT"] for p in range(24)]
        check(s["composition"] == expect, f"set {k + 1}: base counts per position")
        check(s["nearest"] == longest_shared(s["sequence"]), f"set {k + 1}: nearest approach")
        check(max(s["nearest"]) < 5, f"set {k + 1}: no stretch of L_c shared in a valid set")
        section = text.split(f'<section class="set" id="set{k + 1}">')[1].split("</section>")[0]
        listed = [html.unescape(q) for q in re.findall(r'<td class="sequence">([^<]*)</td>', section)]
        check(listed == s["sequence"], f"set {k + 1}: the table of strands lists every strand in order")
        for plot in ("gc", "tm", "dg", "comp", "near"):
            check(f'id="set{k + 1}-{plot}"' in text, f"set {k + 1}: plot {plot} in the page")
    check("<img" not in text and "http://" not in text and "https://" not in text.replace("https://doi.org", ""),
          "the page loads nothing from elsewhere")

    # With --energy the energy columns of strands.tsv: the same figures, the same digits.
    en = os.path.join(tmp, "energy")
    os.makedirs(en)
    open(os.path.join(en, "config.txt"), "w").write(CONFIG)
    status, out, err = run(varno, en, "--seed", "7", "--tsv", "--energy", "-o", "out", "--report", "e.html", "config.txt")
    check(status == 0, f"run with --energy: status {status} {err}")
    _, data = page_data(os.path.join(en, "e.html"))
    lines = open(os.path.join(en, "out", "strands.tsv")).read().splitlines()
    head = lines[0].split("\t")
    rows = [dict(zip(head, line.split("\t"))) for line in lines[1:]]
    for k, s in enumerate(data["sets"]):
        tsv = [r for r in rows if r["set"] == str(k + 1)]
        for key, column in (("tm", "tm"), ("hairpin", "hairpin_dG"), ("homodimer", "homodimer_dG"),
                            ("worst_dimer", "worst_dimer_dG")):
            check(s[key] == [float(r[column]) for r in tsv], f"set {k + 1}: {key} as the TSV's {column}")
        check(len(s["heatmap"]) == s["strands"] ** 2, f"set {k + 1}: the heatmap holds every pair")
        check(histogram_total(s["hist_worst_dimer"]) == s["strands"], f"set {k + 1}: worst dimers add up")

    # With neighbours the set file's lines start with the neighbour, IUPAC codes and all.
    nb = os.path.join(tmp, "neighbours")
    os.makedirs(nb)
    open(os.path.join(nb, "neigh.txt"), "w").write("ACGTTGCANNTTGGCCAA\nGGGTTTAAACCCRYAT\n")
    open(os.path.join(nb, "config.txt"), "w").write(CONFIG.replace("Neighboring=\nL_ni[base pairs]=",
                                                                   "Neighboring=neigh.txt\nL_ni[base pairs]=4"))
    status, out, err = run(varno, nb, "--seed", "2", "--tsv", "-o", "out", "--report", "nb.html", "config.txt")
    check(status == 0, f"run with neighbours: status {status} {err}")
    _, data = page_data(os.path.join(nb, "nb.html"))
    rows = [line.split("\t") for line in open(os.path.join(nb, "out", "strands.tsv")).read().splitlines()[1:]]
    check(any("N" in r[5] for r in rows), "a neighbour with codes is written")
    check([q for s in data["sets"] for q in s["sequence"]] == [r[2] for r in rows], "strands beside neighbours")

    # A check of a set that breaks rules: the tally and the failing strands.
    bad = ["GACACAGCGGAGCACATAAGAAAA", "GACACAGCGGTTTTTTTTTTTTTT", "AAAAAAAAAAAAAAAAAAAAAAAA", "GGGCCCGGGCCCGGGCCCGGGCCC"]
    open(os.path.join(work, "bad.txt"), "w").write("\n".join(bad) + "\nnot-a-strand!\n")
    status, out, err = run(varno, work, "--check", "bad.txt", "config.txt", "--report", "check.html")
    check(status == 6, f"a failing check ends with 6, not {status}")
    text, data = page_data(os.path.join(work, "check.html"))
    tally = dict(re.findall(r"^  (.+): (\d+)$", out.split("violations by rule:\n")[1], re.M))
    total = tally.pop("total")
    check({k: str(v) for k, v in data["tally"].items()} == tally, f"the page's tally is the console's: {data['tally']}")
    failing = int(re.search(r"(\d+) fail", out).group(1))
    check(text.count('<td class="seq">') == failing, "one row per failing strand")
    check(f"<th class=\"num\">{total}</th>" in text, "the total of the tally")
    check("not-a-strand!" in html.unescape(text), "the line that is no strand is listed")
    check(data["status"] == 6, "the check's status in the page")

    # More failing strands than the page lists: the first ones, with the count.
    open(os.path.join(work, "many.txt"), "w").write("A" * 24 + "\n" + "\n".join("ACGT"[k % 4] * 24 for k in range(249)) + "\n")
    status, out, err = run(varno, work, "--check", "many.txt", "config.txt", "--report", "many.html")
    text = open(os.path.join(work, "many.html"), encoding="utf-8").read()
    check(status == 6 and "The first 200 of 250 failing strands" in text and text.count('<td class="seq">') == 200,
          "the failing strands are capped at 200 with the count stated")

    # A library too large to list: aggregated, and a small page.
    lib = os.path.join(tmp, "lib")
    os.makedirs(lib)
    open(os.path.join(lib, "config.txt"), "w").write(CONFIG.replace("L_c[bases]=5", "L_c[bases]=10").replace(
        "SeqMax=1250", "SeqMax=8000").replace("SetMax=2", "SetMax=1").replace("L_hp[base pairs]=3", "L_hp[base pairs]=")
        .replace("L_sc[bases]=4", "L_sc[bases]=").replace("L_sl[bases]=5", "L_sl[bases]=").replace("deltaG=y", "deltaG=n"))
    status, out, err = run(varno, lib, "--seed", "3", "--walk", "--report", "lib.html", "config.txt")
    check(status == 0, f"walk with --report ends with 0, not {status}: {err}")
    text, data = page_data(os.path.join(lib, "lib.html"))
    s = data["sets"][0]
    check(s["strands"] > 5000 and "sequence" not in s, "a large set carries no per-strand lists")
    check(histogram_total(s["hist_gc"]) == s["strands"] and histogram_total(s["hist_nearest"]) == s["strands"],
          "a large set's histograms add up")
    check(max(p for p, c in enumerate(s["hist_nearest"]["counts"]) if c) + s["hist_nearest"]["lo"] < 10,
          "no stretch of L_c shared in the library")
    check(len(text) < 200000, f"the page of {s['strands']} strands stays small: {len(text)} bytes")

    # A report whose directory is missing is refused before the run: status 2, the reason, no run directory.
    status, out, err = run(varno, work, "--seed", "7", "-o", "kept", "config.txt", "--report", "missing/page.html")
    check(status == 2 and "varno: cannot write the report 'missing/page.html': its directory 'missing' cannot be "
          "used: No such file or directory" in err, f"an unwritable report: status {status}, {err!r}")
    check(not os.path.exists(os.path.join(work, "kept")), "no run directory after the refusal")


def png_colours(path, step=7):
    """Distinct colours of a PNG (8-bit RGB or RGBA, not interlaced), sampled every step pixels."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, ctype = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    assert depth == 8 and ctype in (2, 6)
    bpp = 3 if ctype == 2 else 4
    raw, stride = zlib.decompress(idat), width * bpp
    prev, colours = bytearray(stride), set()
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if y % step == 0:
            colours.update(bytes(line[x:x + 3]) for x in range(0, stride, bpp * step))
        prev = line
    return width, height, len(colours)


PROBE_HEAD = "<script>window.__errors=[];window.addEventListener('error',function(e){window.__errors.push(String(e.message))});</script>"
PROBE_TAIL = """<script>window.addEventListener('load',function(){var r=[];
document.querySelectorAll('svg.plot').forEach(function(s){var b=s.getBoundingClientRect();
r.push([s.id,b.width,b.height,s.childElementCount]);});
var p=document.createElement('pre');p.id='probe';p.textContent=JSON.stringify({errors:window.__errors,plots:r});
document.body.appendChild(p);});</script>"""


def browser(varno, tmp):
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if not chromium:
        print("skipped: chromium is not installed (the test command installs it when run as root)")
        sys.exit(77)
    work = os.path.join(tmp, "run")
    os.makedirs(work)
    open(os.path.join(work, "config.txt"), "w").write(CONFIG)
    status, _, err = run(varno, work, "--seed", "7", "--energy", "--report", "run.html", "config.txt")
    check(status == 0, f"run with --report --energy: status {status} {err}")
    open(os.path.join(work, "bad.txt"), "w").write("GACACAGCGGAGCACATAAGAAAA\nGACACAGCGGTTTTTTTTTTTTTT\n")
    status, _, _ = run(varno, work, "--check", "bad.txt", "config.txt", "--report", "check.html")
    check(status == 6, "the failing check")
    flags = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-extensions",
             "--user-data-dir=" + os.path.join(tmp, "profile")]
    for name, plots in (("run.html", 14), ("check.html", 5)):
        page = open(os.path.join(work, name), encoding="utf-8").read()
        probed = os.path.join(work, "probe-" + name)
        open(probed, "w", encoding="utf-8").write(
            page.replace("<head>", "<head>" + PROBE_HEAD, 1).replace("</body>", PROBE_TAIL + "</body>", 1))
        p = subprocess.run(flags + ["--enable-logging=stderr", "--v=0", "--virtual-time-budget=3000", "--dump-dom",
                                    "file://" + probed], capture_output=True, text=True, timeout=120)
        m = re.search(r'<pre id="probe">(.*?)</pre>', p.stdout, re.S)
        check(m is not None, f"{name}: the probe ran ({p.stderr[-400:]})")
        if not m:
            continue
        probe = json.loads(html.unescape(m.group(1)))
        console = [l for l in p.stderr.splitlines() if "CONSOLE" in l or "Uncaught" in l]
        check(probe["errors"] == [] and console == [], f"{name}: no script or console error: {probe['errors']} {console}")
        check(len(probe["plots"]) >= plots, f"{name}: {len(probe['plots'])} plots, expected at least {plots}")
        for pid, w, h, children in probe["plots"]:
            check(w > 0 and h > 0 and children > 3, f"{name}: plot {pid} drawn ({w} x {h}, {children} elements)")
        shot = os.path.join(tmp, name + ".png")
        subprocess.run(flags + ["--screenshot=" + shot, "--window-size=1200,3000", "file://" + os.path.join(work, name)],
                       capture_output=True, timeout=120)
        check(os.path.exists(shot), f"{name}: screenshot taken")
        if os.path.exists(shot):
            width, height, colours = png_colours(shot)
            check((width, height) == (1200, 3000) and colours >= 12,
                  f"{name}: screenshot {width} x {height} with {colours} colours is not blank")


def main():
    varno, mode = os.path.abspath(sys.argv[1]), sys.argv[2]
    tmp = tempfile.mkdtemp(prefix="varno-report-")
    try:
        (figures if mode == "figures" else browser)(varno, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    if FAILURES:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
