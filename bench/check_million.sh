#!/usr/bin/env bash
# Times `varno --check` on a million random 25-base strands, by hand:
#   bench/check_million.sh [path/to/varno] [count]
# Two configurations: L_c 14, where random strands rarely share a window and
# the set rule's table holds about 24 million windows, and L_c 5, where
# nearly every strand shares windows with earlier ones and the output is
# millions of lines. Violation lines go to /dev/null; the summary, the
# elapsed time and the peak memory (GNU time, when present) are printed.
set -euo pipefail
source "$(dirname "$0")/default_config.sh"
varno=$(realpath "${1:-build/varno}")
count=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The same strands every time: awk's generator with a fixed seed.
awk -v n="$count" 'BEGIN { srand(1158); split("A C G T", b, " ");
  for (i = 0; i < n; i++) { s = ""; for (j = 0; j < 25; j++) s = s b[int(rand() * 4) + 1]; print s } }' >strands.txt

write_config() {
  default_config 'L_s[bases]=25' "L_c[bases]=$2" 'L_hp[base pairs]=4' 'L_sc[bases]=6' 'GC_min[bases]=10' \
    'GC_max[bases]=15' 'L_sl[bases]=8' 'SetMax=1' >"$1"
}

for lc in 14 5; do
  write_config "config-lc$lc.txt" "$lc"
  echo "=== $count strands of 25 bases, L_c $lc"
  timer=()
  if [ -x /usr/bin/time ]; then timer=(/usr/bin/time -f "elapsed %e s, peak memory %M KiB"); fi
  status=0
  "${timer[@]}" "$varno" --check strands.txt "config-lc$lc.txt" >out.txt 2>time.txt || status=$?
  grep -v '^strand ' out.txt || true
  echo "violation lines: $(grep -c '^strand ' out.txt || true), exit status $status"
  cat time.txt
done
