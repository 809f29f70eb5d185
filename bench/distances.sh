#!/usr/bin/env bash
# Times the exact distance figures of random 16-mers on one core, by hand:
#   bench/distances.sh [build-dir] [counts...]
# First the figures alone (distance_bench: Hamming among the strands and to
# their reverse complements, then the edit distances from them), then the
# whole `varno --check --distances` on the same counts of strands. Uses
# build-dir/bench/distance_bench when a bench build made it, else compiles
# it against build-dir/libvarno_core.a. Elapsed time and peak memory from
# GNU time when present.
set -euo pipefail
source "$(dirname "$0")/default_config.sh"
root=$(realpath "$(dirname "$0")/..")
build=$(realpath "${1:-build}")
shift || true
counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(10000 100000 1000000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench="$build/bench/distance_bench"
if [ ! -x "$bench" ]; then
  bench="$work/distance_bench"
  g++ -O2 -std=c++20 -I"$root/src" -I"$root/src/module" "$root/bench/distance_bench.cpp" "$build/libvarno_core.a" \
    -lpthread -o "$bench"
fi
timer=()
if [ -x /usr/bin/time ]; then timer=(/usr/bin/time -f "elapsed %e s, peak memory %M KiB"); fi
cd "$work"
default_config 'L_s[bases]=16' 'L_c[bases]=8' 'L_hp[base pairs]=' 'L_sc[bases]=' 'GC_min[bases]=' \
  'GC_max[bases]=' 'L_sl[bases]=' 'SetMax=1' >config.txt
for n in "${counts[@]}"; do
  echo "=== $n random 16-mers: the figures"
  taskset -c 0 "${timer[@]}" "$bench" 16 "$n" edit
  # The same strands every time: awk's generator with a fixed seed.
  awk -v n="$n" 'BEGIN { srand(1158); split("A C G T", b, " ");
    for (i = 0; i < n; i++) { s = ""; for (j = 0; j < 16; j++) s = s b[int(rand() * 4) + 1]; print s } }' >strands.txt
  echo "=== $n random 16-mers: varno --check --distances"
  taskset -c 0 "${timer[@]}" "$build/varno" --check strands.txt --distances config.txt | grep -v '^strand ' || true
done
