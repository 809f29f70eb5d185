# The module under test is the one built beside the program: CTest puts
# build/python on PYTHONPATH and names the program in VARNO_BINARY.
import os
import pathlib

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture
def binary():
    path = os.environ.get("VARNO_BINARY")
    if not path:
        pytest.skip("VARNO_BINARY is not set: no program to compare with")
    return path


@pytest.fixture
def source():
    return SOURCE
