#!/usr/bin/env python3
"""Validates real --json files against docs/varno-result.schema.json.

Usage: json_test.py VARNO SOURCE_DIR

Writes the JSON file of a small seeded run, of a check with energies and no
configuration file of the 30-primer panel in tests/data/check (names, IUPAC
codes, mixed lengths) and of
a check of a named FASTA file read from standard input, and of a demultiplexing
run, and validates each
against the schema: with python3-jsonschema when it is installed, else with
the small validator below, which knows the parts of JSON Schema the file
uses (type, required, properties, items, const, enum, minimum, maximum,
minItems, maxItems, oneOf, allOf with if/then/else, $ref). A few figures are
checked beside the schema: the names and numbers of the strands, the
expansions of a degenerate primer, the status.
"""
import json, os, shutil, subprocess, sys, tempfile

TYPES = {"object": dict, "array": list, "string": str, "boolean": bool, "null": type(None)}


def type_ok(value, name):
    if name == "integer":
        return isinstance(value, int) and not isinstance(value, bool)
    if name == "number":
        return isinstance(value, (int, float)) and not isinstance(value, bool)
    return isinstance(value, TYPES[name])


def small_validate(value, schema, root, path="$"):
    """Raises ValueError naming the first place that breaks the schema."""
    if "$ref" in schema:
        target = root
        for part in schema["$ref"].lstrip("#/").split("/"):
            target = target[part]
        return small_validate(value, target, root, path)
    fail = lambda why: (_ for _ in ()).throw(ValueError(f"{path}: {why}"))
    if "type" in schema:
        names = schema["type"] if isinstance(schema["type"], list) else [schema["type"]]
        if not any(type_ok(value, n) for n in names):
            fail(f"{value!r} is not of type {names}")
    if "const" in schema and value != schema["const"]:
        fail(f"{value!r} is not {schema['const']!r}")
    if "enum" in schema and value not in schema["enum"]:
        fail(f"{value!r} not in {schema['enum']}")
    if type_ok(value, "number"):
        if "minimum" in schema and value < schema["minimum"]:
            fail(f"{value} below {schema['minimum']}")
        if "maximum" in schema and value > schema["maximum"]:
            fail(f"{value} above {schema['maximum']}")
    if isinstance(value, dict):
        for key in schema.get("required", []):
            if key not in value:
                fail(f"missing {key}")
        for key, sub in schema.get("properties", {}).items():
            if key in value:
                small_validate(value[key], sub, root, f"{path}.{key}")
        extra = schema.get("additionalProperties")
        if isinstance(extra, dict):
            for key in value:
                if key not in schema.get("properties", {}):
                    small_validate(value[key], extra, root, f"{path}.{key}")
    if isinstance(value, list):
        if len(value) < schema.get("minItems", 0) or len(value) > schema.get("maxItems", len(value)):
            fail(f"{len(value)} items")
        if "items" in schema:
            for k, item in enumerate(value):
                small_validate(item, schema["items"], root, f"{path}[{k}]")
    if "oneOf" in schema:
        passed = 0
        for sub in schema["oneOf"]:
            try:
                small_validate(value, sub, root, path)
                passed += 1
            except ValueError:
                pass
        if passed != 1:
            fail(f"matches {passed} of oneOf")
    for sub in schema.get("allOf", []):
        if "if" in sub:
            try:
                small_validate(value, sub["if"], root, path)
                branch = "then"
            except ValueError:
                branch = "else"
            small_validate(value, sub.get(branch, {}), root, path)
        else:
            small_validate(value, sub, root, path)


def validate(document, schema):
    try:
        import jsonschema
    except ImportError:
        small_validate(document, schema, schema)
        return "the small validator"
    jsonschema.validate(document, schema)
    # The small validator is held to the real one on real files.
    small_validate(document, schema, schema)
    return "jsonschema and the small validator"


def run(binary, work, args, stdin=None):
    proc = subprocess.run([binary] + args, cwd=work, input=stdin, capture_output=True, text=True, timeout=300)
    return proc.returncode, proc.stdout + proc.stderr


def main():
    binary, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    schema = json.load(open(os.path.join(source, "docs", "varno-result.schema.json")))
    work = tempfile.mkdtemp(prefix="varno-json-")
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    try:
        config = open(os.path.join(source, "examples", "default", "config.txt")).read()
        config = config.replace("SeqMax=1250", "SeqMax=4").replace("deltaG=n", "deltaG=y")
        open(os.path.join(work, "design.txt"), "w").write(config)
        shutil.copy(os.path.join(source, "tests", "data", "check", "panel30.csv"), work)
        # Three barcodes at Hamming distance 8 (radius 3): one read exact, one
        # with two errors, one near none.
        open(os.path.join(work, "bc.fa"), "w").write(">b1\nACGTACGT\n>b2\nTGCATGCA\n>b3\nGATCCTAG\n")
        open(os.path.join(work, "reads.fq"), "w").write(
            "".join(f"@{i}\n{seq}TTTT\n+\n{'I' * 12}\n" for i, seq in
                    [("r1", "ACGTACGT"), ("r2", "TGCATGGG"), ("r3", "AAAAAAAA")]))
        cases = [
            ("run", ["--batch", "--seed", "3", "-o", "run", "design.txt", "--json", "run.json"], None, 0),
            ("check with energies", ["--check", "panel30.csv", "--energy", "--json", "panel.json"], None, 6),
            ("check of named FASTA from standard input", ["--check", "-", "design.txt", "--json", "fasta.json"],
             ">P1 first\nCCCTGAACTTTACGATACCACGAA\n>P2\nTAGCAACAAAGCATACGCAAGGGA\n", 0),
            ("run with distances", ["--batch", "--seed", "3", "-o", "rund", "design.txt", "--distances", "--seqlev",
                                    "--json", "rund.json"], None, 0),
            ("check with distance rules", ["--check", "panel30.csv", "--min-edit", "3", "--json", "paneld.json"],
             None, 6),
            ("demux", ["--demux", "bc.fa", "--reads", "reads.fq", "-o", "sorted", "--json", "demux.json"], None, 0),
        ]
        documents = {}
        for name, args, stdin, status in cases:
            code, out = run(binary, work, args, stdin)
            expect(code == status, f"{name}: status {code}, not {status}: {out}")
            path = os.path.join(work, args[args.index("--json") + 1])
            document = json.load(open(path))
            try:
                how = validate(document, schema)
                print(f"{name}: valid ({how})")
            except Exception as e:  # jsonschema.ValidationError or ValueError
                failures.append(f"{name}: {e}")
            expect(document.get("status") == code, f"{name}: status in the file {document.get('status')}")
            documents[name] = document
        run_doc = documents["run"]
        expect(run_doc["kind"] == "run" and run_doc["seed"] == 3, "run: kind and seed")
        expect(len(run_doc["sets"]) == 2 and all(len(s["strands"]) == 4 for s in run_doc["sets"]),
               "run: two sets of four strands")
        expect(all("deltaG" in st["figures"] for st in run_doc["sets"][0]["strands"]), "run: deltaG per strand")
        panel = documents["check with energies"]
        strands = panel["sets"][0]["strands"]
        by_name = {st["name"]: st for st in strands}
        expect(len(strands) == 29, f"panel: {len(strands)} strands, not 29 (one row is no strand)")
        expect(by_name["27F"]["figures"].get("expansions") == 2, "panel: 27F stands for two primers")
        expect("homodimer_dg" in by_name["Nextera-341F"]["figures"], "panel: energies of a degenerate primer")
        expect(by_name["BGHrev"]["number"] == 19, "panel: rows are numbered with the row that is no strand")
        expect([st["number"] for st in strands if st["name"] is None] == [27], "panel: the unnamed row is 27")
        expect(panel["outcome"]["not_strands"] == ["panel30.csv line 19: not a strand: 'GTGCCAGCXGCCGCGGTAA'"],
               f"panel: {panel['outcome']['not_strands']}")
        expect(panel["settings"]["length"] is None and panel["settings"]["criton"] is None,
               "panel: without a configuration file no length rule and no set rule")
        fasta = documents["check of named FASTA from standard input"]
        expect(fasta["file"] == "standard input", "stdin: file name")
        expect([st["name"] for st in fasta["sets"][0]["strands"]] == ["P1", "P2"], "stdin: FASTA ids")
        demux = documents["demux"]["demux"]
        expect(documents["demux"]["kind"] == "demux" and "settings" not in documents["demux"], "demux: kind")
        expect((demux["reads"], demux["assigned"], demux["unassigned"], demux["sets"][0]["radius"]) == (3, 2, 1, 3),
               f"demux: counts {demux}")
        expect([(b["name"], b["reads"]) for b in demux["barcodes"]] == [("b1", 1), ("b2", 1), ("b3", 0)],
               f"demux: per barcode {demux['barcodes']}")
        expect(sorted(demux["files"]) == sorted(os.listdir(os.path.join(work, "sorted"))),
               f"demux: files {demux['files']}")
        broken = json.loads(json.dumps(panel))
        del broken["sets"][0]["strands"][0]["sequence"]
        try:
            small_validate(broken, schema, schema)
            failures.append("a file without a strand's sequence passes the small validator")
        except ValueError:
            pass
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
