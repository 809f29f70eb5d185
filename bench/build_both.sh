#!/usr/bin/env bash
# Builds the bench tools (varno, varno-probes, varno_bench) twice: from the
# working tree into build-bench/, and from a base commit (default fa87caa,
# the search before the letter-wise decisions) into build-bench-base/, so
# that both can be measured in one run on one machine:
#   bench/build_both.sh [BASE]
#   bench/run_workloads.py --markdown build-bench-base/bench/varno-probes build-bench/bench/varno-probes
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-fa87caa}
jobs=$(nproc 2>/dev/null || echo 2)
src=build-bench-base/src
rm -rf "$src"
mkdir -p "$src"
git archive "$base" | tar -x -C "$src"
# The base tree gets today's bench tools, which count what either engine does.
rm -rf "$src/bench"
cp -r bench "$src/bench"
for pair in ".:build-bench" "$src:build-bench-base/build"; do
  tree=${pair%%:*}
  dir=${pair#*:}
  cmake -S "$tree" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DVARNO_BENCH=ON -DVARNO_TESTS=OFF >/dev/null
  cmake --build "$dir" -j "$jobs" --target varno varno-probes varno_bench >/dev/null
done
ln -sfn build/bench build-bench-base/bench
echo "built build-bench/bench/ (working tree) and build-bench-base/bench/ ($base)"
