"""VARNO from Python: sets of DNA strands that do not hybridise with one
another, with themselves or with given sequences, and the energies of
strands and pairs, computed by the same engine as the program ``varno``.

Settings are keyword arguments named as the command-line options, with
``-`` written ``_`` (``length=20``, ``gc=(9, 11)``, ``count=100``,
``seed=7``, ``tm_min=50``, ``jobs=4``); a flag is ``True`` to give it,
``None`` is the value "none" (a test off, no file). Errors raise
exceptions that carry VARNO's own message: ``ValueError`` for settings the
program refuses, ``OSError`` for files, ``MemoryError``, and
``KeyboardInterrupt`` after Ctrl-C (the engine stops at its next check).

>>> import varno
>>> run = varno.design(count=5, sets=1, seed=42)
>>> len(run.sets[0]), run.seed
(5, 42)
>>> round(varno.tm("ACGTACGTACGTAGCTAGCTAGCA"), 2)
57.17
"""

import collections
import os
import re
import shutil
import tempfile
import threading

from . import _varno

__all__ = [
    "design",
    "walk",
    "improve",
    "check",
    "tm",
    "hairpin",
    "homodimer",
    "dimer",
    "all_pairs",
    "Design",
    "CheckResult",
    "StrandResult",
    "Structure",
    "SettingsError",
    "FileError",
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
    "StrandResult", "name strand passed violations tm hairpin homodimer worst_dimer partner"
)
StrandResult.__doc__ = """One strand of a check: its name (None without names), the strand,
whether it passed, its violations (VARNO's texts), and with energies its
Tm, hairpin, homodimer and worst heterodimer dG and the index of that
partner (None where there are no figures or no partner)."""

CheckResult = collections.namedtuple("CheckResult", "passed strands tally summary output")
CheckResult.__doc__ = """A check: passed when every strand passes (the program's status 0);
strands, a StrandResult per strand given, in order; tally, the violations
per rule; summary, the check's summary line; output, all it printed."""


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
    if status in _SETTINGS_STATUSES and "cannot open" not in message and "cannot read" not in message:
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


def _run(args, config, setting, scratch):
    """Runs the job of args over the configuration file config; without
    one, over the defaults (given as a file when no option sets a design
    setting, since the program would otherwise read config.txt)."""
    if config is None and not setting:
        config = os.path.join(scratch, "config.txt")
        with open(config, "w", encoding="utf-8") as handle:
            handle.write(_varno.default_config())
    files = ["--", os.fspath(config)] if config is not None else []
    job = _varno.run(["varno", "--batch", "--no-progress"] + args + files, _interruptible())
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


# A violation line of the check: "strand N BASES: what"; long strands are
# shown as "first...last (N bases)".
_VIOLATION = re.compile(r"^strand (\d+) (?:\(empty\)|[^ :]+(?: \(\d+ bases\))?): (.*)$")
_NOT_STRAND = re.compile(r"^.* line (\d+): (not a strand: .*)$")


def check(strands, names=None, config=None, **rules):
    """Checks a list of strands against the rules of the settings (the same
    keywords as design: length=, gc=, tm_min=, energy=, ...), as
    ``varno --check`` does with the strands one per line. names, when
    given, are kept beside the strands in the results. Returns a
    CheckResult; with energy=True each strand's figures are filled in.

    >>> result = varno.check(["TATTATCGTGACATTAGCAGGGGG", "AAAA"], names=["good", "short"])
    >>> result.passed
    False
    >>> [(s.name, s.passed) for s in result.strands]
    [('good', True), ('short', False)]
    >>> result.strands[1].violations[0]
    'length 4, not 24'
    """
    strands = [str(s) for s in strands]
    if names is not None:
        names = [str(n) for n in names]
        if len(names) != len(strands):
            raise SettingsError("%d names for %d strands" % (len(names), len(strands)), 2)
    for strand in strands:
        if "\n" in strand or "\r" in strand:
            raise SettingsError("a strand holds a line break: %r" % strand, 2)
    args, setting = _arguments(rules)
    scratch = tempfile.mkdtemp(prefix="varno-")
    try:
        path = os.path.join(scratch, "strands.txt")
        with open(path, "w", encoding="utf-8", errors="surrogateescape") as handle:
            handle.write("".join(s + "\n" for s in strands))
        job = _run(["--check=" + path] + args, config, setting, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return _check_result(job, strands, names)


def _check_result(job, strands, names):
    """The per-strand results of a check job, in the order of strands."""
    outcome = job["check"] or {"strands": [], "not_strands": [], "tally": [], "energy": []}
    # Lines the reader took for none keep their reason; blank lines are
    # skipped by it; every other line is the next strand read.
    rejected = {}
    for report in outcome["not_strands"]:
        match = _NOT_STRAND.match(report)
        if match:
            rejected[int(match.group(1)) - 1] = match.group(2)
    # The check numbers every line but blank ones (those it takes for no
    # strand too), so that a strand keeps its number in every format; its
    # figures are in the order of the strands read.
    number_of = {}
    label_of = {}
    for k, strand in enumerate(strands):
        if not strand.strip():
            rejected[k] = "not a strand: ''"
            continue
        label_of[k] = len(label_of) + 1
        if k in rejected:
            continue
        number_of[k] = len(number_of) + 1
    if len(number_of) != len(outcome["strands"]):
        raise RuntimeError("the check read %d strands of %d" % (len(outcome["strands"]), len(strands)))
    violations = collections.defaultdict(list)
    summary = ""
    for line in job["out"].splitlines():
        match = _VIOLATION.match(line)
        if match:
            violations[int(match.group(1))].append(match.group(2))
        elif " checked: " in line:
            summary = line
    figures = _energy_figures(outcome["energy"])
    index_of = {number: k for k, number in number_of.items()}
    results = []
    for k, strand in enumerate(strands):
        name = names[k] if names is not None else None
        if k in rejected:
            results.append(StrandResult(name, strand, False, [rejected[k]], None, None, None, None, None))
            continue
        number = number_of[k]
        what = violations.get(label_of[k], [])
        tm_, hp, homo, worst, partner = figures.get(number, (None,) * 5)
        if partner is not None:
            partner = index_of[partner]
        results.append(StrandResult(name, strand, not what, what, tm_, hp, homo, worst, partner))
    return CheckResult(job["status"] == 0, results, dict(outcome["tally"]), summary, job["out"])


def _energy_figures(sets):
    """Strand number -> (tm, hairpin, homodimer, worst dimer, partner's
    number or None) of a check of one set."""
    figures = {}
    for energy in sets[:1]:
        numbers = energy["numbers"]
        for k, number in enumerate(numbers):
            partner = energy["partner"][k] if energy["partner"] else k
            figures[number] = (
                energy["tm"][k],
                energy["hairpin"][k] if energy["hairpin"] else None,
                energy["homodimer"][k] if energy["homodimer"] else None,
                energy["worst_dimer"][k] if energy["worst_dimer"] else None,
                numbers[partner] if partner != k else None,
            )
    return figures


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


def all_pairs(strands, *, jobs=1, **conditions):
    """The dimer dG (kcal/mol) of every pair of strands as an n x n NumPy
    array of float64, symmetric, with each strand's homodimer on the
    diagonal (0 where none forms), at the conditions of hairpin, computed
    on jobs threads (the same figures for any number).

    >>> m = varno.all_pairs(["GCATTCACC", "GTGAAATGC", "AAAAAAAA"])
    >>> m.shape, m.dtype.name
    ((3, 3), 'float64')
    >>> round(m[0, 1], 2) == round(varno.dimer("GCATTCACC", "GTGAAATGC").dg, 2) == round(m[1, 0], 2)
    True
    """
    return _varno.all_pairs([str(s) for s in strands], jobs=jobs, interruptible=_interruptible(), **conditions)


# Calls of the capabilities still to come (distances, the code builder and
# the demultiplexer) belong here, beside those above, each over its job of
# the command line or its module's functions.
