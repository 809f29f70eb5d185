#!/usr/bin/env bash
# Configures and builds VARNO as if GoogleTest and Python were missing: the
# program must build with a notice for the skipped tests, and run.
set -euo pipefail
src=$1
dir=$(mktemp -d /tmp/varno-minimal-XXXXXX)
trap 'rm -rf "$dir"' EXIT
# Without optimisation: whether it builds is the question here, and the
# optimiser would take most of the time.
log=$(cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O0 \
            -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON 2>&1)
grep -q "GoogleTest not found" <<<"$log" || { echo "no notice for the missing GoogleTest:"; echo "$log"; exit 1; }
grep -q "Python 3 not found" <<<"$log" || { echo "no notice for the missing Python:"; echo "$log"; exit 1; }
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" --target varno >/dev/null
[ "$("$dir/varno" --version)" = "VARNO 1158" ]
echo "varno builds and runs without GoogleTest and Python"
