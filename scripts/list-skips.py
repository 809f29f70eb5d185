#!/usr/bin/env python3
"""Prints one line per test that ctest skipped, with its reason.

    list-skips.py LABEL CTEST_OUTPUT BUILD_DIR

CTEST_OUTPUT is what ctest printed (its list of tests that did not run
names the skipped ones); the reasons come from the tests' own output in
BUILD_DIR/Testing/Temporary/LastTest.log, since ctest shows the output of
failed tests only: the message of a GoogleTest skip, or a script's
"SKIP: ..." line.
"""
import re
import sys


def skipped_names(ctest_output):
    """The names ctest lists as '(Skipped)' after 'did not run'."""
    names = []
    for line in ctest_output.splitlines():
        match = re.match(r"\s*\d+ - (.+) \(Skipped\)\s*$", line)
        if match:
            names.append(match.group(1))
    return names


def test_outputs(log):
    """The output of each test in LastTest.log, by test name."""
    outputs = {}
    pattern = re.compile(r'^\d+/\d+ Test: (.+?)\n.*?^Output:\n-+\n(.*?)<end of output>', re.S | re.M)
    for match in pattern.finditer(log):
        outputs[match.group(1)] = match.group(2)
    return outputs


def reason(output):
    """The skip message of one test's output, or a note that it gave none."""
    lines = output.splitlines()
    for k, line in enumerate(lines):
        # GoogleTest: "file:line: Skipped", then the message up to the result.
        if line.endswith(": Skipped"):
            message = []
            for text in lines[k + 1:]:
                if text.startswith("[  SKIPPED ]"):
                    break
                if text.strip():
                    message.append(text.strip())
            if message:
                return " ".join(message)
    for line in lines:
        if line.startswith("SKIP:"):
            return line[len("SKIP:"):].strip()
    last = [line.strip() for line in lines if line.strip()]
    return last[-1] if last else "no reason given"


def main():
    label, ctest_output_path, build_dir = sys.argv[1:4]
    with open(ctest_output_path, encoding="utf-8", errors="replace") as f:
        names = skipped_names(f.read())
    if not names:
        return
    try:
        with open(build_dir + "/Testing/Temporary/LastTest.log", encoding="utf-8", errors="replace") as f:
            outputs = test_outputs(f.read())
    except OSError:
        outputs = {}
    for name in names:
        print(f"skipped ({label}): {name}: {reason(outputs.get(name, ''))}")


if __name__ == "__main__":
    main()
