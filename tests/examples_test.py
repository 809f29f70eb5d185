#!/usr/bin/env python3
"""Runs one example folder, or the marked commands of one document, with the built varno.

Usage: examples_test.py VARNO EXAMPLE_DIR
       examples_test.py --doc VARNO SOURCE_DIR FILE.md... [--links-only]

An example folder is copied to a scratch directory and run there with `varno config.txt` and no
standard input. The run must end with status 0, write one set file per set, and every strand must
meet the settings of the example's config.txt: length, alphabet, GC window, GC ends,
self-complementarity, hairpin stems, repeats, forbidden.txt, the included and neighbouring
sequences, and the rule that no criton-long stretch of a strand or of its reverse complement occurs
again in the same set. An example with a Seed line is run twice and must give the same set files,
times masked.

A document's shell blocks (indented or fenced) are run when an HTML comment right before them says
so, with the built varno first on PATH:

    <!-- run status=6 input=y needs=parallel setup: COMMANDS check: COMMANDS -->

Every part after `run` is optional: the exit status expected (0 unless given), a line written to
standard input (none otherwise), tools without which the block is skipped with a message, commands
run before the block and commands that must succeed after it. A block whose lines begin with `$ `
is a session: those lines are run and the output shown (standard output and error together) must
come out as written. Each block runs in a scratch directory of its own that holds the default
config.txt and a copy of examples/, with TMPDIR inside it. `<!-- skip REASON -->` marks a block
that is meant to be run by hand but not here (a build, an install); the reason is printed. A block
that shows a session or runs varno but carries neither mark fails, so that a new example cannot go
untested unnoticed. Every relative link of the document must name an existing file, and every
anchor a heading of its target. With --links-only (notes whose commands need a bench build) only
the links are checked.
"""
import os, re, shutil, subprocess, sys, tempfile

CTIME = re.compile(r"(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 0-9]\d \d\d:\d\d:\d\d \d{4}")
TIMING = re.compile(r"^Time needed to generate set takes \d+(\.\d+)?(e\+\d+)? seconds$")
DELTAG = re.compile(r"^# deltaG=-?\d+(\.\d+)?(e[-+]\d+)? kcal/mol$")
COMPLEMENT = str.maketrans("ATGC", "TACG")
KEYS = ["Included", "L_s[bases]", "L_c[bases]", "L_hp[base pairs]", "L_sc[bases]", "GC_min[bases]",
        "GC_max[bases]", "L_sl[bases]", "GC_ends", "SeqMax", "SetMax", "MaxAttempt", "TerminationFactor",
        "Neighboring", "L_ni[base pairs]", "deltaG", "Seed"]


def comp(s):
    return s.translate(COMPLEMENT)[::-1]


def windows(s, k):
    return [s[i:i + k] for i in range(len(s) - k + 1)]


def read_config(path):
    """Key -> value text, read the way varno reads its file (key at the first character, value after '=')."""
    settings = {}
    for line in open(path).read().split("\n"):
        if line.startswith("#"):
            continue
        for key in KEYS:
            if line.startswith(key):
                settings[key] = line.split("=", 1)[1] if "=" in line else line
                break
    return settings


def blank(value):
    return value in ("", " ")


def number(value):
    m = re.match(r"\s*(\d+)", value)
    return int(m.group(1)) if m else 0


def read_lines(path):
    """The lines of a file (none when it is missing), a final line without line end included."""
    if not os.path.exists(path):
        return []
    with open(path) as fh:
        text = fh.read()
    return text.split("\n")[:-1] if text.endswith("\n") else text.split("\n")


class Rules:
    """The constraints a strand of this example must meet, derived from its configuration."""

    def __init__(self, cfg, folder):
        self.ls = number(cfg["L_s[bases]"])
        self.lc = number(cfg["L_c[bases]"])
        self.hp = None if blank(cfg["L_hp[base pairs]"]) else number(cfg["L_hp[base pairs]"])
        sc = None if blank(cfg["L_sc[bases]"]) else number(cfg["L_sc[bases]"]) // 2 * 2
        # The self-complementarity test is dropped when the hairpin test already covers it.
        self.sc = None if sc is not None and self.hp is not None and 2 * self.hp <= sc else sc
        self.gcmin = 0 if blank(cfg["GC_min[bases]"]) else number(cfg["GC_min[bases]"])
        self.gcmax = self.ls if blank(cfg["GC_max[bases]"]) else number(cfg["GC_max[bases]"])
        self.sl = None if blank(cfg["L_sl[bases]"]) else number(cfg["L_sl[bases]"])
        self.gcends = cfg["GC_ends"] == "y"
        self.deltag = cfg["deltaG"] == "y"
        self.seqmax = number(cfg["SeqMax"])
        self.setmax = number(cfg["SetMax"])
        self.forbidden = read_lines(os.path.join(folder, "forbidden.txt"))
        self.neighbours = [] if blank(cfg["Neighboring"]) else read_lines(os.path.join(folder, cfg["Neighboring"].split()[0]))
        self.lni = number(cfg.get("L_ni[base pairs]", ""))
        included = [] if blank(cfg["Included"]) else read_lines(os.path.join(folder, cfg["Included"].split()[0]))
        self.excluded = set()
        for seq in included + self.neighbours:
            self.excluded.update(windows(seq, self.lc) + windows(comp(seq), self.lc))

    def faults(self, s):
        """Every rule the strand s breaks, as readable texts."""
        out = []
        if len(s) != self.ls:
            out.append(f"length {len(s)}")
        if set(s) - set("ATGC"):
            out.append("letters other than A, T, G, C")
        gc = sum(c in "GC" for c in s)
        if not self.gcmin <= gc <= self.gcmax:
            out.append(f"{gc} G/C bases")
        if self.gcends and not (s[:1] in ("G", "C") and s[-1:] in ("G", "C")):
            out.append("no G/C end")
        if self.sc and any(w == comp(w) for w in windows(s, self.sc)):
            out.append(f"self-complementary stretch of {self.sc}")
        if self.hp and any(comp(s[j:j + self.hp]) in s[:j] for j in range(1, len(s) - self.hp + 1)):
            out.append(f"hairpin stem of {self.hp}")
        if self.sl and len(set(windows(s, self.sl))) < len(windows(s, self.sl)):
            out.append(f"repeated stretch of {self.sl}")
        out += [f"forbidden {f!r}" for f in self.forbidden if f in s]
        out += [f"included/neighbouring window {w}" for w in windows(s, self.lc) if w in self.excluded]
        return out


def parse_set(path, number_, rules):
    """The strand lines of one set file, after checking its layout."""
    lines = read_lines(path)
    assert re.fullmatch(rf"Set Number {number_} - " + CTIME.pattern, lines[0]), f"header {lines[0]!r}"
    assert lines[1] == "", "no empty line after the header"
    entries, k = [], 2
    while lines[k] != "":
        if lines[k] == "No guarantee for completeness of the set!":
            k += 1
            continue
        entries.append(lines[k])
        k += 1
        if rules.deltag:
            assert DELTAG.match(lines[k]), f"deltaG line expected, got {lines[k]!r}"
            k += 1
    tail = lines[k:]
    assert len(tail) == 5 and tail[0] == "" and tail[2] == "" and tail[4] == "", f"set file tail {tail!r}"
    assert tail[1] == f"{len(entries)} sequences generated.", f"count line {tail[1]!r} for {len(entries)} strands"
    assert TIMING.match(tail[3]), f"timing line {tail[3]!r}"
    return entries


def check_run(binary, workdir, rules):
    """Checks the output of a finished run, also with --check; returns the set files' texts with times masked."""
    outdirs = [d for d in os.listdir(workdir) if re.fullmatch(r"\d{8}_\d{6}", d)]
    assert len(outdirs) == 1, f"output directories: {outdirs}"
    out = os.path.join(workdir, outdirs[0])
    names = sorted(os.listdir(out))
    assert names == sorted(["log.txt"] + [f"Set{n}.txt" for n in range(1, rules.setmax + 1)]), f"files {names}"
    problems, rotation, masked = [], 0, {}
    for n in range(1, rules.setmax + 1):
        path = os.path.join(out, f"Set{n}.txt")
        entries = parse_set(path, n, rules)
        assert 1 <= len(entries) <= rules.seqmax, f"Set{n}: {len(entries)} strands, SeqMax {rules.seqmax}"
        taken = set()  # criton-long stretches of the strands of this set and of their complements
        for strand_no, entry in enumerate(entries, 1):
            where = f"Set{n} strand {strand_no}"
            if rules.neighbours:
                want = rules.neighbours[rotation % len(rules.neighbours)]
                neighbour, _, strand = entry.partition(" ")
                if neighbour != want:
                    problems.append(f"{where}: paired with {neighbour}, expected {want}")
                used = rules.neighbours[:min(rotation + 1, len(rules.neighbours))]
                pieces = {w for nb in used for w in windows(comp(nb), rules.lni)}
                problems += [f"{where}: pairs with a neighbour over {p}" for p in pieces if p in strand]
                rotation += 1
            else:
                strand = entry
            problems += [f"{where} {strand}: {f}" for f in rules.faults(strand)]
            own = windows(strand, rules.lc)
            problems += [f"{where} {strand}: {w} repeats an earlier strand" for w in own if w in taken]
            taken.update(own + windows(comp(strand), rules.lc))
        check = subprocess.run([binary, "--check", path, "config.txt"], cwd=workdir, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=120)
        if check.returncode != 0:
            problems.append(f"Set{n}: --check gave status {check.returncode}\n{check.stdout.decode()}")
        masked[n] = ["<T>" if TIMING.match(line) else CTIME.sub("<CTIME>", line) for line in read_lines(path)]
    assert not problems, "\n".join(problems)
    return masked, open(os.path.join(out, "log.txt")).read()


def run_example(binary, example):
    work = tempfile.mkdtemp(prefix="varno-example-")
    try:
        shutil.copytree(example, work, dirs_exist_ok=True)
        proc = subprocess.run([binary, "config.txt"], cwd=work, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)
        assert proc.returncode == 0, f"exit status {proc.returncode}\n{proc.stderr.decode()}"
        assert proc.stderr == b"", f"unexpected messages: {proc.stderr.decode()}"
        return check_run(binary, work, Rules(read_config(os.path.join(work, "config.txt")), work))
    finally:
        shutil.rmtree(work)


MARK = re.compile(r"^<!--\s*(run|skip)\b(.*?)-->", re.S)
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")


def blocks(text):
    """(line number, lines, mark text or None) of every code block, indented or fenced, of a document."""
    lines, out, k, mark = text.split("\n"), [], 0, None
    while k < len(lines):
        line = lines[k]
        found = MARK.match("\n".join(lines[k:k + 20])) if line.startswith("<!--") else None
        if found:
            mark, k = found.group(0), k + found.group(0).count("\n") + 1
            continue
        if line.startswith("```"):
            end = next(j for j in range(k + 1, len(lines)) if lines[j].startswith("```"))
            out.append((k + 2, lines[k + 1:end], mark))
            mark, k = None, end + 1
            continue
        if line.startswith("    ") and (k == 0 or lines[k - 1].strip() == "" or lines[k - 1].startswith("<!--")
                                         or lines[k - 1].rstrip().endswith("-->")):
            end = k
            while end < len(lines) and (lines[end].startswith("    ") or lines[end].strip() == ""):
                end += 1
            body = [ln[4:] for ln in lines[k:end]]
            while body and body[-1].strip() == "":
                body.pop()
            out.append((k + 1, body, mark))
            mark, k = None, end
            continue
        if line.strip():
            mark = None
        k += 1
    return out


def looks_like_commands(body):
    """Whether a block shows a session or runs varno: such a block is an example and must be marked."""
    return body[0].startswith("$ ") or any(re.search(r"(^|[;&|(]\s*)varno\s", ln) for ln in body)


def parse_mark(mark):
    """Settings of a run mark: status, input, needs, setup and check commands."""
    inner = MARK.match(mark).group(2)
    parts = re.split(r"\b(setup|check):", inner)
    words = dict(w.split("=", 1) for w in parts[0].split() if "=" in w)
    extra = {parts[i]: parts[i + 1].strip() for i in range(1, len(parts) - 1, 2)}
    return {"status": int(words.get("status", "0")), "input": words.get("input"),
            "needs": [t for t in words.get("needs", "").split(",") if t],
            "setup": extra.get("setup", ""), "check": extra.get("check", "")}


def run_block(binary, source, body, settings):
    """Runs one block in a scratch directory; returns what went wrong, or ''."""
    work = tempfile.mkdtemp(prefix="varno-doc-")
    try:
        shutil.copy(os.path.join(source, "examples", "default", "config.txt"), work)
        shutil.copytree(os.path.join(source, "examples"), os.path.join(work, "examples"))
        os.mkdir(os.path.join(work, "tmp"))
        env = dict(os.environ, PATH=os.path.dirname(binary) + os.pathsep + os.environ.get("PATH", ""),
                   TMPDIR=os.path.join(work, "tmp"))
        bash = lambda script, stdin=None: subprocess.run(
            ["bash", "-c", script], cwd=work, env=env, input=stdin, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, timeout=120)
        if settings["setup"]:
            done = bash(settings["setup"])
            if done.returncode != 0:
                return f"setup gave status {done.returncode}\n{done.stdout.decode()}"
        session = body[0].startswith("$ ")
        script = "\n".join(ln[2:] for ln in body if ln.startswith("$ ")) if session else "\n".join(body)
        stdin = (settings["input"] + "\n").encode() if settings["input"] is not None else b""
        done = bash(script, stdin)
        output = done.stdout.decode()
        if done.returncode != settings["status"]:
            return f"status {done.returncode}, expected {settings['status']}\n{output}"
        want = "\n".join(ln for ln in body if not ln.startswith("$ "))
        if session and output.rstrip("\n") != want:
            return f"output differs\n--- documented\n{want}\n--- got\n{output}"
        if settings["check"]:
            done = bash(settings["check"])
            if done.returncode != 0:
                return f"check `{settings['check']}` gave status {done.returncode}\n{done.stdout.decode()}"
        return ""
    finally:
        shutil.rmtree(work)


def slug(heading):
    """The anchor a heading gets in rendered Markdown: lower case, punctuation dropped, blanks as hyphens."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def anchors(path):
    names, seen = set(), {}
    for line in open(path, encoding="utf-8").read().split("\n"):
        m = re.match(r"^#+ (.*)", line)
        if m:
            base = slug(m.group(1))
            names.add(base if base not in seen else f"{base}-{seen[base]}")
            seen[base] = seen.get(base, 0) + 1
    return names


def link_faults(source, path, text):
    """Every relative link of the document whose file or anchor is missing."""
    faults = []
    for target in LINK.findall(re.sub(r"`[^`]*`", "", text)):
        if re.match(r"^[a-z]+:", target):
            continue
        name, _, anchor = target.partition("#")
        full = os.path.normpath(os.path.join(os.path.dirname(path), name)) if name else path
        if not os.path.exists(full):
            faults.append(f"{os.path.relpath(path, source)}: link {target}: no such file")
        elif anchor and full.endswith(".md") and anchor not in anchors(full):
            faults.append(f"{os.path.relpath(path, source)}: link {target}: no heading with that anchor")
    return faults


def check_document(binary, source, path, links_only):
    text = open(path, encoding="utf-8").read()
    name = os.path.relpath(path, source)
    faults = link_faults(source, path, text)
    for line, body, mark in ([] if links_only else blocks(text)):
        where = f"{name}:{line}"
        if mark is None:
            if looks_like_commands(body):
                faults.append(f"{where}: a command block without a run or skip mark")
            continue
        if MARK.match(mark).group(1) == "skip":
            print(f"skip {where}: {MARK.match(mark).group(2).strip()}")
            continue
        settings = parse_mark(mark)
        missing = [t for t in settings["needs"] if not shutil.which(t)]
        if missing:
            print(f"skip {where}: {', '.join(missing)} not installed")
            continue
        fault = run_block(binary, source, body, settings)
        if fault:
            faults.append(f"{where}: {fault}")
        else:
            print(f"ok {where}")
    for fault in faults:
        print(f"FAIL {fault}")
    return 1 if faults else 0


def main():
    if sys.argv[1] == "--doc":
        links_only = "--links-only" in sys.argv
        paths = [a for a in sys.argv[4:] if a != "--links-only"]
        return max(check_document(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]),
                                  os.path.abspath(p), links_only) for p in paths)
    binary, example = os.path.abspath(sys.argv[1]), sys.argv[2]
    cfg = read_config(os.path.join(example, "config.txt"))
    try:
        sets, log = run_example(binary, example)
        if "Seed" in cfg and not blank(cfg["Seed"]):
            seed = number(cfg["Seed"])
            assert re.search(rf"^Termination factor was set to: \d+\nRandom seed: {seed}\n", log, re.M), \
                "log.txt does not carry the seed"
            again, _ = run_example(binary, example)
            assert again == sets, "a second run with the same seed gave other sets"
    except AssertionError as err:
        print(f"FAIL {os.path.basename(os.path.normpath(example))}: {err}")
        return 1
    print(f"ok {os.path.basename(os.path.normpath(example))}: {len(sets)} set(s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
