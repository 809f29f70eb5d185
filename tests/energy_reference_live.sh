#!/usr/bin/env bash
# Regenerates the energy reference table from the installed primer3
# (oligotm, ntthal) into the build directory and compares VARNO's values
# with it through the unit test that reads VARNO_ENERGY_TABLE.
# Usage: energy_reference_live.sh PYTHON SCRIPT_DIR TEST_BINARY OUT_DIR
# Exits 77 (skipped) when oligotm or ntthal is missing.
set -euo pipefail
python=$1
data=$2
tests=$3
out=$4/energy-reference-live.tsv
status=0
"$python" "$data/make_reference.py" "$out" || status=$?
if [ "$status" -eq 77 ]; then
  echo "SKIP: oligotm or ntthal (primer3) is not installed"
  exit 77
fi
[ "$status" -eq 0 ] || exit "$status"
VARNO_ENERGY_TABLE=$out "$tests" --gtest_filter='UnitEnergy.AgreesWithTheLiveReference'
