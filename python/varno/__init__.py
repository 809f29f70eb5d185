"""VARNO from Python: sets of DNA strands that do not hybridise with one
another, with themselves or with given sequences, distance codes, the
distances and energies of strands and pairs, and reads sorted by their
barcodes, computed by the same engine as the program ``varno``.

Settings are keyword arguments named as the command-line options, with
``-`` written ``_`` (``length=20``, ``gc=(9, 11)``, ``count=100``,
``seed=7``, ``tm_min=50``, ``jobs=4``); a flag is ``True`` to give it,
``None`` is the value "none" (a test off, no file). Errors raise
exceptions that carry VARNO's own message: ``ValueError`` for settings the
program refuses and ``InputError`` (a ValueError) for reads or barcode files
that are not valid input, ``OSError`` for files, ``MemoryError``, and
``KeyboardInterrupt`` after Ctrl-C (the engine stops at its next check).

>>> import varno
>>> run = varno.design(count=5, sets=1, seed=42)
>>> len(run.sets[0]), run.seed
(5, 42)
>>> round(varno.tm("ACGTACGTACGTAGCTAGCTAGCA"), 2)
57.17
"""

import collections
import json
import os
import shutil
import tempfile
import threading

from . import _varno

__all__ = [
    "design",
    "walk",
    "improve",
    "code",
    "check",
    "tm",
    "hairpin",
    "homodimer",
    "dimer",
    "all_pairs",
    "distance",
    "distance_matrix",
    "distances",
    "Design",
    "Distances",
    "CheckResult",
    "StrandResult",
    "Structure",
    "SettingsError",
    "FileError",
    "InputError",
    "demux",
    "Demultiplexed",
]

__version__ = _varno.version

# Options that the calls give themselves or that end a job without one.
_RESERVED = {"help", "version", "batch", "no_progress", "check", "output"}

# The command-line options by keyword: long name, kind and whether the
# option takes a value.
_OPTIONS = {
    name.lstrip("-").replace("-", "_"): (name, kind, valued)
    for name, kind, valued in _varno.options()
    if kind != "end"
}

# The exit statuses that are errors of the settings; the others with a
# message are errors of files or of the system.
_SETTINGS_STATUSES = {2, 5}
# The status of a reads or barcode file that is not valid input.
_INPUT_STATUS = 8


class SettingsError(ValueError):
    """Settings that VARNO refuses; ``status`` is the program's exit status."""

    def __init__(self, message, status):
        super().__init__(message)
        self.status = status


class FileError(OSError):
    """A file VARNO cannot read or write; ``status`` is the exit status."""

    def __init__(self, message, status):
        super().__init__(message)
        self.status = status


class InputError(ValueError):
    """A reads or barcode file that is not valid input (status 8)."""

    def __init__(self, message, status):
        super().__init__(message)
        self.status = status


Structure = collections.namedtuple("Structure", "dg tm found")
Structure.__doc__ = """A hairpin or dimer: dg in kcal/mol at the temperature given
(0 when none forms), tm its own melting temperature in degrees C (0 when
none forms), found whether a structure with a pair was found."""

Design = collections.namedtuple("Design", "sets seed log output messages directory")
Design.__doc__ = """What a design, walk or improvement made: sets, a list of lists of
strands (one list per set, in file order); seed, the run's seed; log, the
text of its log.txt; output and messages, what it printed on standard
output and standard error; directory, the output directory when one was
given (else None: the files were written to a temporary one, now gone)."""

StrandResult = collections.namedtuple(
    "StrandResult",
    "name strand passed violations tm hairpin homodimer worst_dimer partner number gc expansions gc_range tm_range",
)
StrandResult.__doc__ = """One strand of a check: its name (None without names), the strand as
given, whether it passed, and its violations (VARNO's texts); its Tm and GC
count; with energies its hairpin, homodimer and worst heterodimer dG (0
where none forms) and the index of that partner (None without one); number,
its record's number, which names it in VARNO's lines when it has no name.
A strand with IUPAC codes has expansions (the strands it stands for; 1
without codes), gc_range and tm_range over them instead of gc and tm, and
the energies of its worst expansion. Figures a strand cannot have (it holds
a letter that is no base, or energies are off) are None."""

CheckResult = collections.namedtuple("CheckResult", "passed strands tally summary output json figures")
CheckResult.__doc__ = """A check: passed when every strand passes (the program's status 0);
strands, a StrandResult per strand given, in order; tally, the violations
per rule; summary, the check's summary line; output, all it printed; json,
the check's JSON object (docs/json.md) as read; figures, the figures of
the whole set there (a dict, empty unless the check measures any)."""


def _message(text):
    """VARNO's message without the pointer to the command line's help."""
    lines = [line for line in text.strip().splitlines() if not line.startswith("Try 'varno --help'")]
    return "\n".join(lines)


def _raise_for(job):
    """Raises the exception of a job's exit status; returns for 0 and 6."""
    status = job["status"]
    if status in (0, 6):
        return
    if status > 128:
        raise KeyboardInterrupt(_message(job["err"]) or "interrupted")
    # The errors are on standard error; a few older ones end standard
    # output instead ("Exit programm with error 3.").
    out_lines = _message(job["out"]).splitlines()
    message = _message(job["err"]) or (out_lines[-1] if out_lines else "status %d" % status)
    if status == 4:
        raise MemoryError(message)
    unreadable = any(words in message for words in ("cannot open", "cannot read", "cannot be opened"))
    if status == _INPUT_STATUS and not unreadable:
        raise InputError(message, status)
    if status in _SETTINGS_STATUSES and not unreadable:
        raise SettingsError(message, status)
    raise FileError(message, status)


def _option_value(value):
    """A keyword's value as the option takes it: None is "none" (the test
    off, no file), a pair (low, high) is "low-high"."""
    if value is None:
        return "none"
    if isinstance(value, (tuple, list)) and len(value) == 2:
        return "%s-%s" % tuple(value)
    return os.fspath(value) if isinstance(value, os.PathLike) else str(value)


def _arguments(settings):
    """The option arguments of keyword settings and whether one of them is
    a design setting; an unknown name raises SettingsError."""
    args, setting = [], False
    for name, value in settings.items():
        if name not in _OPTIONS or name in _RESERVED:
            raise SettingsError("unknown setting '%s'" % name, 2)
        option, kind, valued = _OPTIONS[name]
        setting = setting or kind == "setting"
        if valued:
            args.append(option + "=" + _option_value(value))
        elif value:
            args.append(option)
        elif kind == "setting" and "no_" + name in _OPTIONS:
            # gc_ends=False is --no-gc-ends, over a file that says y.
            args.append(_OPTIONS["no_" + name][0])
    return args, setting


def _interruptible():
    # Python delivers KeyboardInterrupt to the main thread only.
    return threading.current_thread() is threading.main_thread()


def _run(args, config, setting, scratch, all_failures=False):
    """Runs the job of args over the configuration file config; without
    one, over the defaults (given as a file when no option sets a design
    setting, since the program would otherwise read config.txt)."""
    if config is None and not setting:
        config = os.path.join(scratch, "config.txt")
        with open(config, "w", encoding="utf-8") as handle:
            handle.write(_varno.default_config())
    files = ["--", os.fspath(config)] if config is not None else []
    job = _varno.run(["varno", "--batch", "--no-progress"] + args + files, _interruptible(), all_failures)
    _raise_for(job)
    return job


def _read_sets(directory):
    sets = []
    number = 1
    while os.path.exists(os.path.join(directory, "Set%d.txt" % number)):
        path = os.path.join(directory, "Set%d.txt" % number)
        with open(path, encoding="utf-8", errors="surrogateescape") as handle:
            sets.append(_varno.read_strands(handle.read(), path)["strands"])
        number += 1
    return sets


def design(config=None, *, output=None, **settings):
    """Designs sets of strands as ``varno`` does, from settings given as
    keyword arguments over the defaults (or over the configuration file
    config). The keywords are the command-line options: length=,
    criton=, gc= (a pair or "MIN-MAX"), count=, sets=, seed=, improve=,
    walk=, jobs=, tm_min=, fasta=, ... Relative file names (included=,
    neighbors=, forbidden.txt) are read from the working directory, as the
    program reads them.

    The files go to output (a directory that must be new or empty, kept)
    or to a temporary directory removed afterwards. Returns a Design; the
    same seed and settings give the same sets as the program.

    >>> run = varno.design(length=16, criton=4, gc=(7, 9), count=3, sets=2, seed=7)
    >>> [len(s) for s in run.sets]
    [3, 3]
    >>> run.seed
    7
    >>> "Random seed: 7" in run.log
    True
    """
    args, setting = _arguments(settings)
    scratch = tempfile.mkdtemp(prefix="varno-")
    try:
        directory = os.fspath(output) if output is not None else os.path.join(scratch, "run")
        job = _run(["--output=" + directory] + args, config, setting, scratch)
        with open(os.path.join(directory, "log.txt"), encoding="utf-8", errors="surrogateescape") as handle:
            log = handle.read()
        return Design(
            _read_sets(directory),
            job["seed"],
            log,
            job["out"],
            job["err"],
            directory if output is not None else None,
        )
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def walk(config=None, *, output=None, **settings):
    """The window walk for large libraries: design(walk=True, ...).

    >>> run = varno.walk(count=10, sets=1, seed=3)
    >>> len(run.sets[0])
    10
    """
    return design(config, output=output, walk=True, **settings)


def improve(config=None, *, output=None, **settings):
    """Each set grown further after its search: design(improve=True, ...);
    improve_time= bounds the seconds per set, jobs= the threads.

    >>> settings = dict(length=12, criton=4, gc="5-7", count=40, sets=1, seed=1)
    >>> len(varno.improve(improve_time=1, **settings).sets[0]) >= len(varno.design(**settings).sets[0])
    True
    """
    return design(config, output=output, improve=True, **settings)


def code(config=None, *, output=None, **settings):
    """A distance code: each set built as ``varno --code`` builds it, the
    most strands of L_s bases it finds at least the distance of
    min_hamming=, min_edit= or min_seqlev= apart (distance_rc=True: also
    from every reverse complement), each passing the per-strand rules;
    code_time= bounds the seconds of its moves per set. design(code=True,
    ...) otherwise: the same settings, files and Design.

    >>> words = varno.code(min_hamming=3, length=6, gc=(2, 4), hairpin_stem=None, self_compl=None,
    ...                    sliding=None, count=1000, sets=1, seed=1)
    >>> len(words.sets[0]), varno.distances(words.sets[0]).least
    (110, 3)
    """
    return design(config, output=output, code=True, **settings)


def check(strands, names=None, config=None, **rules):
    """Checks a list of strands against the rules of the settings (the same
    keywords as design: length=, criton=, gc=, tm_min=, energy=, ...), as
    ``varno --check`` checks a FASTA file of them: each strand a record,
    named by its name in names (blanks in a name written as _), or without
    one by its number from 1. VARNO's violation lines name the strands so.
    Returns a CheckResult built from the check's JSON file (json= keeps it
    at that path); each strand carries its GC and Tm, with energies also its
    hairpin, homodimer and worst dimer, at two decimals as the check writes
    them, and a strand with IUPAC codes the number of its expansions and
    the ranges of GC and Tm over them.

    >>> result = varno.check(["TATTATCGTGACATTAGCAGGGGG", "AAAA"], names=["good", "short"])
    >>> result.passed
    False
    >>> [(s.name, s.passed) for s in result.strands]
    [('good', True), ('short', False)]
    >>> result.strands[1].violations[0]
    'length 4, not 24'
    >>> result.strands[0].gc, result.strands[0].tm
    (11, 54.05)
    >>> primer = varno.check(["AGAGTTTGATCMTGGCTCAG"], names=["27F"], length=20, tm_min=48).strands[0]
    >>> primer.passed, primer.expansions, primer.tm_range, primer.gc_range
    (True, 2, (49.36, 51.08), (9, 10))
    """
    strands = [str(s) for s in strands]
    if names is not None:
        names = [str(n) for n in names]
        if len(names) != len(strands):
            raise SettingsError("%d names for %d strands" % (len(names), len(strands)), 2)
    for what, texts in (("strand", strands), ("name", names or [])):
        for text in texts:
            if "\n" in text or "\r" in text:
                raise SettingsError("a %s holds a line break: %r" % (what, text), 2)
    json_path = rules.pop("json", None)
    args, setting = _arguments(rules)
    scratch = tempfile.mkdtemp(prefix="varno-")
    try:
        path = os.path.join(scratch, "strands.fa")
        with open(path, "w", encoding="utf-8", errors="surrogateescape") as handle:
            handle.write(_fasta(strands, names))
        result = os.fspath(json_path) if json_path is not None else os.path.join(scratch, "check.json")
        job = _run(["--check=" + path, "--json=" + result] + args, config, setting, scratch, all_failures=True)
        with open(result, "rb") as handle:
            outcome = json.loads(handle.read().decode("utf-8", errors="surrogateescape"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return _check_result(job, outcome, strands, names)


def _fasta(strands, names):
    """The strands as FASTA records, each named by its name (blanks as _;
    none for an empty name, so that the check numbers it). A strand line
    that would begin a record or a comment starts with a blank, which the
    reader drops."""
    records = []
    for k, strand in enumerate(strands):
        name = "_".join(names[k].split()) if names is not None else ""
        body = " " + strand if strand[:1] in (">", ";") else strand
        records.append(">%s\n%s\n" % (name, body))
    return "".join(records)


def _figures(figures):
    """(gc, tm, hairpin, homodimer, worst dimer, expansions, gc_range,
    tm_range) of a strand's JSON figures; None where there is none."""
    energy = "hairpin_dg" in figures
    worst = figures.get("worst_dimer_dg")
    pair = lambda key: tuple(figures[key]) if key in figures else None  # noqa: E731
    return (
        figures.get("gc"),
        figures.get("tm"),
        figures.get("hairpin_dg"),
        figures.get("homodimer_dg"),
        (0.0 if worst is None else worst) if energy else None,
        figures.get("expansions", 1) if figures else None,
        pair("gc_range"),
        pair("tm_range"),
    )


def _check_result(job, outcome, strands, names):
    """The per-strand results of a check from its JSON object, in the order
    of strands: record k + 1 of the file is strands[k]."""
    read = [strand for group in outcome["sets"] for strand in group["strands"]]
    by_number = {strand["number"]: strand for strand in read}
    if sorted(by_number) != list(range(1, len(strands) + 1)):
        raise RuntimeError("the check read %d strands of %d" % (len(read), len(strands)))
    # A partner is named as the check names it: by its name, else by its
    # number; a name that several strands share names none of them.
    index_of, shared = {}, set()
    for k in range(len(strands)):
        strand = by_number[k + 1]
        label = strand["name"] if strand["name"] is not None else str(strand["number"])
        if label in index_of:
            shared.add(label)
        index_of[label] = k
    results = []
    for k, strand in enumerate(strands):
        found = by_number[k + 1]
        gc, tm_, hp, homo, worst, expansions, gc_range, tm_range = _figures(found["figures"])
        with_ = found["figures"].get("worst_dimer_with")
        partner = index_of.get(with_) if with_ is not None and with_ not in shared else None
        results.append(
            StrandResult(
                names[k] if names is not None else None,
                strand,
                found["pass"],
                found["violation_lines"],
                tm_,
                hp,
                homo,
                worst,
                partner,
                k + 1,
                gc,
                expansions,
                gc_range,
                tm_range,
            )
        )
    summary = next((line for line in job["out"].splitlines() if " checked: " in line), "")
    figures = outcome["sets"][0]["figures"] if outcome["sets"] else {}
    return CheckResult(
        outcome["status"] == 0, results, dict(outcome["outcome"]["tally"]), summary, job["out"], outcome, figures
    )


tm = _varno.tm


def hairpin(seq, **conditions):
    """The most stable hairpin of seq at the conditions (temperature=,
    monovalent=, divalent=, dntp=, strand_conc=, ntthal_values=,
    pcr_buffer=), as a Structure.

    >>> h = varno.hairpin("ACGCAAAAGCGT")
    >>> round(h.dg, 2), h.found
    (-1.69, True)
    """
    return Structure(*_varno.hairpin(seq, **conditions))


def homodimer(seq, **conditions):
    """The most stable dimer of seq with a second copy of itself, as a
    Structure, at the conditions of hairpin.

    >>> round(varno.homodimer("ACGTACGTACGT").dg, 2) < 0
    True
    """
    return Structure(*_varno.homodimer(seq, **conditions))


def dimer(a, b, **conditions):
    """The most stable dimer of a and b in any alignment, as a Structure,
    at the conditions of hairpin; either order gives the same figures.

    >>> d = varno.dimer("GCATTCACC", "GTGAAATGC")
    >>> round(d.dg, 2), round(d.tm, 2)
    (-2.92, -37.17)
    """
    return Structure(*_varno.dimer(a, b, **conditions))


def _threads(jobs):
    """The threads of jobs= for the engine: None is every usable core (0)."""
    if jobs is None:
        return 0
    if isinstance(jobs, bool) or not isinstance(jobs, int) or not 1 <= jobs <= 256:
        raise SettingsError("jobs needs a whole number from 1 to 256 or None, not %r" % (jobs,), 2)
    return jobs


def all_pairs(strands, *, jobs=None, **conditions):
    """The dimer dG (kcal/mol) of every pair of strands as an n x n NumPy
    array of float64, symmetric, with each strand's homodimer on the
    diagonal (0 where none forms), at the conditions of hairpin. Each pair
    is aligned once, on jobs threads (None: one per usable core), with the
    same figures for any number.

    >>> m = varno.all_pairs(["GCATTCACC", "GTGAAATGC", "AAAAAAAA"])
    >>> m.shape, m.dtype.name
    ((3, 3), 'float64')
    >>> round(m[0, 1], 2) == round(varno.dimer("GCATTCACC", "GTGAAATGC").dg, 2) == round(m[1, 0], 2)
    True
    """
    return _varno.all_pairs(
        [str(s) for s in strands], jobs=_threads(jobs), interruptible=_interruptible(), **conditions
    )


# ------------------------------------------------------------ distances

Distances = collections.namedtuple("Distances", "kind rc least pairs pairs_at_least nearest histogram")
Distances.__doc__ = """One distance of a set, every pair counted: kind and rc as asked;
least, the least distance between two strands (to the reverse complements
with rc: strand i against the reverse complement of strand j, i == j
included; 0 without a pair); pairs, how many pairs lie at it;
pairs_at_least, the first 100 of them as index pairs (i, j) from 0;
nearest, per strand the distance to its nearest partner; histogram[d],
the strands whose nearest partner lies at d."""


def _strand_texts(strands):
    return [str(s) for s in strands]


def distance(a, b, kind="hamming", rc=False):
    """The distance of kind "hamming" (substitutions; a strand of another
    length differs in the missing positions too), "edit" (substitutions,
    insertions and deletions) or "seqlev" (Sequence-Levenshtein: the edit
    distance with the alignment's end free, for a barcode that a read
    continues) between a and b, or with rc=True between a and the reverse
    complement of b; the measure of the distance rules and reports.

    >>> varno.distance("ACGTAC", "ACGTTC"), varno.distance("ACGTAC", "CGTACA", "edit")
    (1, 2)
    >>> varno.distance("ACGTAC", "CGTACA", "seqlev"), varno.distance("AACC", "GGTT", rc=True)
    (1, 0)
    """
    return _varno.distance(str(a), str(b), kind, bool(rc))


def distance_matrix(strands, kind="hamming", rc=False, *, jobs=None):
    """The distance of every pair of strands as an n x n NumPy array of
    uint32, on jobs threads (None: one per usable core): symmetric with 0
    on the diagonal, or with rc=True row i, column j the distance of strand
    i to the reverse complement of strand j.

    >>> varno.distance_matrix(["AACC", "AACG", "GGTT"])
    array([[0, 1, 4],
           [1, 0, 4],
           [4, 4, 0]], dtype=uint32)
    """
    return _varno.distance_matrix(_strand_texts(strands), kind, bool(rc), _threads(jobs), _interruptible())


def distances(strands, kind="hamming", rc=False):
    """The figures of one distance of a set as ``varno --check --distances``
    reports them (see Distances), exact over every pair but found without
    comparing every pair where an index allows it (Hamming distances of
    strands of one length up to 32 bases).

    >>> d = varno.distances(["ACGTAC", "ACGTTC", "TTTTTT"])
    >>> d.least, d.pairs, d.pairs_at_least, d.nearest
    (1, 1, [(0, 1)], [1, 1, 4])
    """
    least, pairs, at_least, nearest, histogram = _varno.distance_set(_strand_texts(strands), kind, bool(rc))
    return Distances(kind, bool(rc), least, pairs, [tuple(p) for p in at_least], nearest, histogram)


# ------------------------------------------------------------ demultiplexing

Demultiplexed = collections.namedtuple("Demultiplexed", "counts summary assignments output messages directory")
Demultiplexed.__doc__ = """What a demultiplexing sorted: counts, the reads per barcode name
(names NAME1+NAME2 for dual indexes) in the order of counts.tsv, then
"ambiguous" and "unassigned"; summary, its summary.json as read;
assignments, with demux_tsv=True the rows of assignments.tsv as (read,
barcode, name, distance) with distance an int or None, else None; output
and messages, what it printed; directory, the output directory when one
was given (else None: the files were written to a temporary one, now
gone)."""


def _barcode_file(barcodes, scratch, name):
    """A barcode set as a file name: a file name as it is; a dict of name
    -> strand as a FASTA file; a list of strands one per line (the program
    names them bc1, bc2, ...)."""
    if isinstance(barcodes, (str, os.PathLike)):
        return os.fspath(barcodes)
    path = os.path.join(scratch, name)
    if isinstance(barcodes, dict):
        text = "".join(">%s\n%s\n" % (key, value) for key, value in barcodes.items())
    else:
        text = "".join("%s\n" % strand for strand in barcodes)
    for line in text.splitlines():
        if line.startswith(">") and len(line.split()) != 1:
            raise SettingsError("a barcode name holds a blank: %r" % line[1:], 2)
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as handle:
        handle.write(text)
    return path


def demux(barcodes, reads, output=None, *, barcodes2=None, **settings):
    """Sorts sequencing reads back to the barcodes they carry, as
    ``varno --demux BARCODES --reads FILE -o DIR`` does: each read to the
    one barcode within the errors the set corrects under its distance
    (demux_distance="hamming", "edit" or "seqlev"), ties and reads beyond
    the radius put apart. barcodes is a barcode file, a dict of name ->
    strand or a list of strands (named bc1, bc2, ...); reads a FASTQ or
    FASTA file (gzip too) or a pair of files of paired reads; barcodes2 a
    second set for the second read of each pair. The other keywords are the
    options: barcode_at= (a number of bases, "start" or "end"),
    barcode_after=, demux_distance=, demux_radius=, demux_tsv=True, jobs=.

    The sorted reads go to output (a directory that must be new or empty,
    kept) or to a temporary directory removed afterwards. Returns a
    Demultiplexed; a file that is not valid input raises InputError (a
    ValueError).

    >>> import pathlib, tempfile
    >>> reads = pathlib.Path(tempfile.mkdtemp()) / "reads.fq"
    >>> _ = reads.write_text("@r1\\nGACGGATTTT\\n+\\nIIIIIIIIII\\n@r2\\nATTCGAGGGG\\n+\\nIIIIIIIIII\\n"
    ...                      "@r3\\nCCCCCCCCCC\\n+\\nIIIIIIIIII\\n")
    >>> sorted_ = varno.demux({"s1": "GACGGA", "s2": "ATTAGA", "s3": "TCAGTT", "s4": "AAATGG"}, reads)
    >>> sorted_.counts
    {'s1': 1, 's2': 1, 's3': 0, 's4': 0, 'ambiguous': 0, 'unassigned': 1}
    >>> sorted_.summary["sets"][0]["radius"]
    1
    """
    args, _ = _arguments(settings)
    scratch = tempfile.mkdtemp(prefix="varno-")
    try:
        files = ["--demux=" + _barcode_file(barcodes, scratch, "barcodes.fa")]
        if barcodes2 is not None:
            files.append("--demux2=" + _barcode_file(barcodes2, scratch, "barcodes2.fa"))
        pair = [reads] if isinstance(reads, (str, os.PathLike)) else list(reads)
        files += ["--reads=" + os.fspath(path) for path in pair]
        directory = os.fspath(output) if output is not None else os.path.join(scratch, "sorted")
        job = _varno.run(
            ["varno", "--batch", "--no-progress", "--output=" + directory] + files + args, _interruptible()
        )
        _raise_for(job)
        counts = {}
        with open(os.path.join(directory, "counts.tsv"), encoding="utf-8", errors="surrogateescape") as handle:
            for line in handle.read().splitlines()[1:]:
                _, name, number = line.split("\t")
                counts[name] = int(number)
        with open(os.path.join(directory, "summary.json"), "rb") as handle:
            summary = json.loads(handle.read().decode("utf-8", errors="surrogateescape"))
        assignments = None
        table = os.path.join(directory, "assignments.tsv")
        if os.path.exists(table):
            with open(table, encoding="utf-8", errors="surrogateescape") as handle:
                rows = [line.split("\t") for line in handle.read().splitlines()[1:]]
            assignments = [(r, b, n, int(d) if d else None) for r, b, n, d in rows]
        return Demultiplexed(
            counts, summary, assignments, job["out"], job["err"], directory if output is not None else None
        )
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
