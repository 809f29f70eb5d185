# The Python module against the program: the same sets for the same seed,
# VARNO's messages as exceptions, checks and energies that agree with the
# check's own figures, one engine at a time, and Ctrl-C that stops the
# engine and leaves Python running.
import doctest
import os
import shutil
import signal
import subprocess
import sys
import textwrap
import threading
import time

import numpy
import pytest

import varno
from varno import _varno

GOLDEN = os.path.join(os.path.dirname(__file__), "..", "data", "golden")


@pytest.fixture(autouse=True)
def scratch_directory(tmp_path, monkeypatch):
    # A forbidden.txt where the tests run would change every set.
    monkeypatch.chdir(tmp_path)


def read_sets(directory):
    sets, number = [], 1
    while os.path.exists(os.path.join(directory, "Set%d.txt" % number)):
        with open(os.path.join(directory, "Set%d.txt" % number)) as handle:
            sets.append(_varno.read_strands(handle.read(), "Set")["strands"])
        number += 1
    return sets


@pytest.mark.parametrize("case", sorted(os.listdir(GOLDEN)))
def test_reference_configuration_gives_the_program_sets(case, tmp_path, monkeypatch):
    shutil.copytree(os.path.join(GOLDEN, case), tmp_path / "case")
    monkeypatch.chdir(tmp_path / "case")
    run = varno.design("config.txt")
    expected = read_sets("expected")
    assert expected and run.sets == expected
    seed = [line.split("=")[1] for line in open("config.txt").read().splitlines() if line.startswith("Seed=")]
    assert run.seed == int(seed[0])


def test_seed_keyword_gives_the_command_line_sets(binary, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with open("config.txt", "w") as handle:
        handle.write(_varno.default_config())
    subprocess.run([binary, "--batch", "--seed", "9", "-o", "cli", "config.txt"], check=True, capture_output=True)
    run = varno.design(seed=9, output="py")
    assert run.sets == read_sets("cli") and len(run.sets) == 2
    assert run.directory == "py" and run.seed == 9
    # The set files alike but for the clock: the heading and the time taken.
    def steady(path):
        return [line for line in open(path).read().splitlines()[2:-1] if not line.startswith("Time needed")]

    assert steady("py/Set1.txt") == steady("cli/Set1.txt")
    # Setting options over the defaults, as the command line takes them.
    small = varno.design(length=16, criton=4, gc=(7, 9), count=5, sets=1, seed=3, gc_ends=True)
    subprocess.run([binary, "--batch", "--seed=3", "--length=16", "--criton=4", "--gc=7-9", "--count=5", "--sets=1",
                    "--gc-ends", "-o", "cli-small"], check=True, capture_output=True)
    assert small.sets == read_sets("cli-small") and [len(s) for s in small.sets[0]] == [16] * 5


def test_code_gives_the_program_code_and_its_check_holds(binary, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    options = dict(min_edit=3, distance_rc=True, length=6, gc=(2, 4), hairpin_stem=None, self_compl=None,
                   sliding=None, count=1000, sets=1, seed=4, code_patience=2000)
    words = varno.code(**options)
    subprocess.run([binary, "--batch", "--code", "--min-edit=3", "--distance-rc", "--length=6", "--gc=2-4",
                    "--hairpin-stem=none", "--self-compl=none", "--sliding=none", "--count=1000", "--sets=1",
                    "--seed=4", "--code-patience=2000", "-o", "cli"], check=True, capture_output=True)
    assert words.sets == read_sets("cli") and len(words.sets[0]) > 20
    assert varno.distances(words.sets[0], "edit").least >= 3
    assert varno.distances(words.sets[0], "edit", rc=True).least >= 3
    del options["count"], options["sets"], options["seed"], options["code_patience"]
    assert varno.check(words.sets[0], code=True, **options).passed
    assert not varno.check(words.sets[0] + [words.sets[0][0][:-1] + "A"], code=True, **options).passed


def test_state_is_reset_between_calls():
    settings = dict(count=20, sets=1, seed=5)
    first = varno.design(**settings)
    varno.walk(count=30, sets=1, seed=1)
    varno.design(length=16, criton=4, gc=(7, 9), gc_ends=True, hairpin_stem=None, delta_g=True, quiet=True,
                 count=3, sets=1, seed=3, fasta=True, tsv=True)
    varno.check(first.sets[0], energy=True, temperature=60, ntthal_values=True)
    varno.tm("ACGTACGTAC", monovalent=500)
    again = varno.design(**settings)
    assert again.sets == first.sets and again.log == first.log


def test_a_quiet_run_that_fails_leaves_the_next_console_whole():
    with pytest.raises(varno.SettingsError):
        varno.design(quiet=True, length=3)
    quiet = varno.design(quiet=True, count=3, sets=1, seed=1)
    assert "VARNO" not in quiet.output and len(quiet.sets[0]) == 3
    assert "Program finished" in varno.design(count=3, sets=1, seed=1).output


@pytest.mark.parametrize(
    "settings, error, text",
    [
        (dict(length=3), varno.SettingsError, "Criton-size must be smaller or equal sequence-length!"),
        (dict(bogus=1), varno.SettingsError, "unknown setting 'bogus'"),
        (dict(seed=-5), varno.SettingsError, "option '--seed' needs a whole number from 0 to 4294967295, not '-5'"),
        (dict(jobs=2), varno.SettingsError, "option '--jobs' does nothing without"),
        (dict(included="missing.txt"), varno.FileError, "Included file 'missing.txt' not found"),
    ],
)
def test_refused_settings_raise_with_the_program_message(settings, error, text, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(error) as raised:
        varno.design(**settings)
    assert text in str(raised.value)
    assert "Try 'varno --help'" not in str(raised.value)


def test_output_directory_that_holds_a_file_is_an_os_error(tmp_path):
    (tmp_path / "kept").write_text("x")
    with pytest.raises(OSError) as raised:
        varno.design(count=3, sets=1, output=tmp_path)
    assert raised.value.status == 1 and (tmp_path / "kept").read_text() == "x"


def test_check_keeps_names_and_reports_each_strand():
    good = varno.design(count=3, sets=1, seed=42).sets[0]
    long_strand = "AC" * 60
    strands = good + ["", "ACGX", "AAAA", long_strand, good[0], ">AC", "acgu"]
    names = ["g1", "g2", "g3", "blank", "not base", "short", "long", "again", "head", "rna"]
    result = varno.check(strands, names=names, length=24, criton=5, gc=(11, 13))
    assert not result.passed
    by_name = {s.name: s for s in result.strands}
    assert [s.name for s in result.strands] == names and [s.strand for s in result.strands] == strands
    assert [s.number for s in result.strands] == list(range(1, 11))
    assert by_name["g2"].passed and by_name["g3"].passed and by_name["g2"].violations == []
    assert by_name["not base"].violations == ["letter X at 4 is not a base"]
    assert by_name["head"].violations == ["letter > at 1 is not a base"]
    assert by_name["blank"].violations[0] == "length 0, not 24"
    assert by_name["short"].violations[:2] == ["length 4, not 24", "GC content 0 outside 11..13"]
    assert by_name["long"].violations[0] == "length 120, not 24"
    assert by_name["rna"].violations == ["length 4, not 24", "GC content 2 outside 11..13"]
    # The repeated strand shares its windows with the first, which is
    # blamed on the later one only.
    assert by_name["g1"].passed and not by_name["again"].passed
    assert any("also in strand g1" in v for v in by_name["again"].violations)
    # The names are the check's own: its lines carry them, blanks as _.
    assert "strand not_base ACGX: letter X at 4 is not a base" in result.output.splitlines()
    assert result.tally["length"] == 4 and result.json["outcome"]["fail"] == 7
    assert result.summary.startswith("10 strands checked: 3 pass, 7 fail")
    assert by_name["g1"].gc == sum(b in "GC" for b in good[0]) and by_name["short"].tm == -77.98
    assert by_name["not base"].gc is by_name["not base"].tm is by_name["g1"].hairpin is None
    assert varno.check(good).passed


def test_check_without_names_numbers_its_strands_and_keeps_every_failure(tmp_path):
    # More failing strands than the report lists: each keeps its lines.
    strands = ["A" * 10 + "C" * k for k in range(1, 251)]
    result = varno.check(strands, criton=4, json=tmp_path / "kept.json", report=tmp_path / "page.html")
    assert [s.name for s in result.strands] == [None] * 250
    assert all(s.violations for s in result.strands[1:])
    assert result.strands[249].violations[0] == "stretch AAAAAAAAAAC at 1 (8 windows of 4) also in strand 1"
    assert "strand 250 " in result.output and (tmp_path / "kept.json").exists()
    # The page lists the first ones, as the program's does.
    assert "The first 200 of 249 failing strands" in (tmp_path / "page.html").read_text()


def test_check_of_degenerate_strands_and_shared_names():
    result = varno.check(["AGAGTTTGATCMTGGCTCAG", "CTCGCTTCGGCAGCACA", "CTCGCTTCGGCAGCACA", "GGTTACCTTGTTACGACTT"],
                         names=["27F", "U6", "U6", "1492R"], energy=True, criton=8)
    primer, u6, _, reverse = result.strands
    assert (primer.expansions, primer.gc_range, primer.tm_range, primer.tm) == (2, (9, 10), (49.36, 51.08), None)
    assert reverse.expansions == 1 and reverse.gc == 8 and reverse.tm == 46.54
    # A partner named U6 is either of two strands: none is given.
    assert primer.worst_dimer < 0 and [s.partner for s in result.strands] == [None, 0, 0, None]


def test_check_energies_agree_with_all_pairs_and_the_single_calls():
    strands = varno.design(count=12, sets=1, seed=11).sets[0]
    conditions = dict(temperature=45, monovalent=80, divalent=1.5, dntp=0.2, strand_conc=250)
    result = varno.check(strands, energy=True, **conditions)
    matrix = varno.all_pairs(strands, jobs=3, **conditions)
    assert matrix.shape == (12, 12) and matrix.dtype == numpy.float64
    assert numpy.array_equal(matrix, matrix.T)
    assert numpy.array_equal(matrix, varno.all_pairs(strands, jobs=1, **conditions))
    assert numpy.array_equal(matrix, varno.all_pairs(strands, **conditions))
    # The check's figures are written with two decimals.
    for k, s in enumerate(result.strands):
        others = numpy.delete(matrix[k], k)
        assert s.worst_dimer == round(min(0.0, others.min()), 2)
        assert s.partner == [j for j in range(12) if j != k][int(others.argmin())]
        assert s.tm == round(varno.tm(s.strand, **conditions), 2)
        assert s.homodimer == round(matrix[k, k], 2) == round(varno.homodimer(s.strand, **conditions).dg, 2)
        assert s.hairpin == round(varno.hairpin(s.strand, **conditions).dg, 2)
    a, b = strands[0], strands[1]
    assert varno.dimer(a, b, **conditions) == varno.dimer(b, a, **conditions)
    assert varno.dimer(a, b, **conditions).dg == matrix[0, 1]


def test_conditions_are_refused_and_each_call_takes_its_own():
    seq = "ACGTACGTACGTAGCTAGCTAGCA"
    default = varno.tm(seq)
    assert varno.tm(seq, monovalent=100) > default
    assert varno.tm(seq) == default
    assert varno.tm(seq, pcr_buffer=True) == varno.tm(seq, monovalent=50, divalent=1.5, dntp=0.6, strand_conc=50)
    for call in (lambda: varno.tm(seq, temperature=200), lambda: varno.hairpin(seq, monovalent=-1),
                 lambda: varno.all_pairs([seq], strand_conc=0), lambda: varno.tm(seq, pcr_buffer=True, divalent=2)):
        with pytest.raises(ValueError) as raised:
            call()
        assert str(raised.value).startswith("varno: option '--")
    for jobs in (0, -1, 2.5, 300):
        with pytest.raises(ValueError, match="jobs needs a whole number from 1 to 256 or None"):
            varno.all_pairs([seq], jobs=jobs)
    assert varno.tm(seq) == default
    assert varno.all_pairs([]).shape == (0, 0)


def test_threads_share_one_engine_with_the_gil_released():
    results = {}

    def long_job():
        results["long"] = varno.improve(length=12, criton=4, gc=(5, 7), count=40, sets=1, seed=2,
                                        improve_time=2, improve_patience=10**9)

    def short_job(seed):
        results[seed] = varno.design(count=10, sets=1, seed=seed).sets

    worker = threading.Thread(target=long_job)
    worker.start()
    time.sleep(0.3)
    # Had the call kept the GIL, this thread would run again only after it.
    assert worker.is_alive()
    others = [threading.Thread(target=short_job, args=(seed,)) for seed in (1, 2, 3)]
    for thread in others:
        thread.start()
    for thread in others + [worker]:
        thread.join()
    for seed in (1, 2, 3):
        assert results[seed] == varno.design(count=10, sets=1, seed=seed).sets
    assert len(results["long"].sets[0]) > 0


# A job that runs for a minute unless stopped, and how its call is made.
LONG_CALLS = {
    "improve": "varno.improve(length=12, criton=4, gc=(5, 7), count=40, sets=1, seed=2, improve_time=60, "
               "improve_patience=10**9, output=sys.argv[1])",
    "all_pairs": "varno.all_pairs(['ACGT' * 25] * 1500, jobs=2)",
}


@pytest.mark.parametrize("call", sorted(LONG_CALLS))
def test_ctrl_c_stops_the_engine_and_python_goes_on(call, tmp_path):
    script = textwrap.dedent(
        """
        import signal, sys, varno
        print("started", flush=True)
        try:
            %s
        except KeyboardInterrupt:
            print("interrupted")
        print(signal.getsignal(signal.SIGINT) is signal.default_int_handler)
        print(round(varno.tm("ACGTACGTACGTAGCTAGCTAGCA"), 2))
        """
    ) % LONG_CALLS[call]
    started = time.monotonic()
    child = subprocess.Popen([sys.executable, "-c", script, str(tmp_path / "run")], stdout=subprocess.PIPE, text=True)
    # The signal comes once the module is loaded and the call under way.
    assert child.stdout.readline() == "started\n"
    time.sleep(1)
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=30)
    assert child.returncode == 0 and out.split() == ["interrupted", "True", "57.17"]
    assert time.monotonic() - started < 20
    if call == "improve":
        # The set stopped by the signal is whole, marked as stopped, and reads back.
        sets = read_sets(tmp_path / "run")
        assert len(sets) == 1 and len(sets[0]) > 0
        assert "SIGINT" in (tmp_path / "run" / "Set1.txt").read_text()


def test_docstrings_and_the_guide_run(source):
    flags = doctest.NORMALIZE_WHITESPACE | doctest.ELLIPSIS
    assert doctest.testmod(varno, extraglobs={"varno": varno}, optionflags=flags).failed == 0
    guide = doctest.testfile(str(source / "docs" / "python.md"), module_relative=False,
                             globs={"varno": varno}, optionflags=flags)
    assert guide.attempted > 0 and guide.failed == 0


# Plain forms of the distances, straight from their definitions.
def plain_table(a, b):
    rows = [list(range(len(b) + 1))]
    for i, x in enumerate(a, 1):
        row = [i]
        for j, y in enumerate(b, 1):
            row.append(min(rows[-1][j] + 1, row[j - 1] + 1, rows[-1][j - 1] + (x != y)))
        rows.append(row)
    return rows


PLAIN_DISTANCES = {
    "hamming": lambda a, b: sum(x != y for x, y in zip(a, b)) + abs(len(a) - len(b)),
    "edit": lambda a, b: plain_table(a, b)[-1][-1],
    "seqlev": lambda a, b: min(min(plain_table(a, b)[-1]), min(row[-1] for row in plain_table(a, b))),
}


def reverse_complement(strand):
    return strand[::-1].translate(str.maketrans("ACGT", "TGCA"))


@pytest.mark.parametrize("kind", sorted(PLAIN_DISTANCES))
def test_distances_agree_with_their_definitions(kind):
    rng = numpy.random.default_rng(38)
    # Strands of one length (the indexed forms) and of several.
    for lengths in ([7], [5, 6, 8]):
        strands = ["".join(rng.choice(list("ACGT"), int(rng.choice(lengths)))) for _ in range(40)]
        strands.append(strands[3])
        plain = PLAIN_DISTANCES[kind]
        n = len(strands)
        matrix = varno.distance_matrix(strands, kind, jobs=3)
        rc_matrix = varno.distance_matrix(strands, kind, rc=True, jobs=1)
        assert matrix.dtype == numpy.uint32 and numpy.array_equal(matrix, varno.distance_matrix(strands, kind, jobs=1))
        for i in range(n):
            for j in range(n):
                assert matrix[i, j] == plain(strands[i], strands[j])
                assert rc_matrix[i, j] == plain(strands[i], reverse_complement(strands[j]))
        assert varno.distance(strands[0], strands[1], kind) == matrix[0, 1]
        assert varno.distance(strands[0], strands[1], kind, rc=True) == rc_matrix[0, 1]
        figures = varno.distances(strands, kind)
        off = matrix + numpy.eye(n, dtype=numpy.uint32) * 10**6
        at_zero = [(i, j) for i in range(n) for j in range(i + 1, n) if matrix[i, j] == 0]
        assert figures.least == 0 and figures.pairs_at_least == at_zero and figures.pairs == len(at_zero)
        assert figures.nearest == list(off.min(axis=1))
        assert sum(figures.histogram) == n
        pair_rc = numpy.minimum(rc_matrix, rc_matrix.T)
        assert varno.distances(strands, kind, rc=True).least == pair_rc.min()
    # The check measures its set with the same figures (strands from 1 there).
    checked = varno.check(strands, criton=4, distances=True, seqlev=True).figures["distances"][kind]
    assert checked["least"] == figures.least and checked["pairs"] == figures.pairs
    assert checked["pairs_at_least"] == [[i + 1, j + 1] for i, j in figures.pairs_at_least]
    with pytest.raises(ValueError, match="kind needs 'hamming', 'edit' or 'seqlev', not 'levenshtein'"):
        varno.distances(strands, "levenshtein")


READS = "".join("@r%d\n%s\n+\n%s\n" % (k, read, "I" * len(read)) for k, read in enumerate(
    ["GACGGATTTT", "ATTCGAGGGG", "CCCCCCCCCC", "TCAGTTAAAA", "aaatggcc", "GACGGA"]))


def test_demux_writes_what_the_program_writes(binary, tmp_path):
    (tmp_path / "bc.fa").write_text(">s1\nGACGGA\n>s2\nATTAGA\n>s3\nTCAGTT\n>s4\nAAATGG\n")
    (tmp_path / "reads.fq").write_text(READS)
    subprocess.run([binary, "--demux", "bc.fa", "--reads", "reads.fq", "-o", "cli"], cwd=tmp_path, check=True,
                   capture_output=True)
    run = varno.demux("bc.fa", "reads.fq", output="py")
    assert run.counts == {"s1": 2, "s2": 1, "s3": 1, "s4": 1, "ambiguous": 0, "unassigned": 1}
    assert run.directory == "py" and run.assignments is None and run.summary["reads"] == 6
    assert sorted(os.listdir("py")) == sorted(os.listdir(tmp_path / "cli"))
    for name in os.listdir("py"):
        assert open(os.path.join("py", name)).read() == (tmp_path / "cli" / name).read_text()
    # The same set from Python, with the distances of every read.
    table = varno.demux({"s1": "GACGGA", "s2": "ATTAGA", "s3": "TCAGTT", "s4": "AAATGG"}, "reads.fq",
                        demux_tsv=True, demux_distance="seqlev")
    assert table.directory is None and table.counts["s1"] == 2 and table.summary["distance"] == "seqlev"
    assert table.assignments[:3] == [("r0", "GACGGA", "s1", 0), ("r1", "ATTAGA", "s2", 1), ("r2", "*", "unassigned", None)]
    assert [row[2] for row in varno.demux(["GACGGA", "ATTAGA", "TCAGTT", "AAATGG"], "reads.fq",
                                         demux_tsv=True).assignments][:2] == ["bc1", "bc2"]


@pytest.mark.parametrize(
    "barcodes, reads, settings, error, text",
    [
        (["GACGGA", "GACGGA"], "reads.fq", {}, varno.InputError, "the same sequence as barcode 1"),
        (["GACGGA", "ATTAGA"], "short.fq", {"barcode_at": 3}, varno.InputError, "shorter than the barcode's place"),
        (["GACGGA", "ATTAGA"], "missing.fq", {}, varno.FileError, "missing.fq: cannot be opened"),
        (["GACGGA", "ATTAGA"], "reads.fq", {"demux_distance": "levenshtein"}, varno.SettingsError, "levenshtein"),
        ({"a b": "GACGGA"}, "reads.fq", {}, varno.SettingsError, "a barcode name holds a blank: 'a b'"),
    ],
)
def test_demux_refuses_bad_input_with_the_program_message(barcodes, reads, settings, error, text):
    with open("reads.fq", "w") as handle:
        handle.write(READS)
    with open("short.fq", "w") as handle:
        handle.write("@x\nACGTA\n+\nIIIII\n")
    with pytest.raises(error, match=text.replace("(", r"\(")) as raised:
        varno.demux(barcodes, reads, output="out", **settings)
    assert not os.path.exists("out") or os.listdir("out") == []
    assert raised.value.status in (1, 2, 8)
