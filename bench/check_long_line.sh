#!/usr/bin/env bash
# Times `varno --check` on single long lines, by hand:
#   bench/check_long_line.sh [path/to/varno] [lengths...]
# For each length (default 100000 300000 1000000 10000000) two files of one
# line each: the letter A only (every window repeats, no hairpin, no
# self-complementary window: each rule must look at the whole line) and
# random bases (the same every time: awk with a fixed seed), and the random
# line again with a neighbouring file of 20 random 24-base lines, whose
# windows the line meets every few bases (a violation line each). The
# default settings of the configuration file; the summary line, the size of
# the output, the elapsed time and the peak memory (GNU time, when present)
# are printed.
set -euo pipefail
source "$(dirname "$0")/default_config.sh"
varno=$(realpath "${1:-build/varno}")
shift || true
lengths=("$@")
[ ${#lengths[@]} -gt 0 ] || lengths=(100000 300000 1000000 10000000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

default_config >config.txt
sed 's/^Neighboring=.*/Neighboring=nb.txt/; s/^L_ni\[base pairs\]=.*/L_ni[base pairs]=4/' config.txt >config-nb.txt
awk 'BEGIN { srand(7); split("A C G T", b, " ");
  for (j = 0; j < 20; j++) { for (i = 0; i < 24; i++) printf "%s", b[int(rand() * 4) + 1]; print "" } }' >nb.txt

timer=()
if [ -x /usr/bin/time ]; then timer=(/usr/bin/time -f "elapsed %e s, peak memory %M KiB"); fi
for n in "${lengths[@]}"; do
  head -c "$n" /dev/zero | tr '\0' A >a.txt && echo >>a.txt
  awk -v n="$n" 'BEGIN { srand(1158); split("A C G T", b, " ");
    for (i = 0; i < n; i++) printf "%s", b[int(rand() * 4) + 1]; print "" }' >r.txt
  for kind in a r n; do
    case $kind in
      a) what='A only' file=a.txt config=config.txt ;;
      r) what=random file=r.txt config=config.txt ;;
      n) what='random, with a neighbouring file' file=r.txt config=config-nb.txt ;;
    esac
    echo "=== one line of $n bases, $what"
    status=0
    "${timer[@]}" "$varno" --check $file $config >out.txt 2>time.txt || status=$?
    tail -n 1 out.txt | cut -c 1-100
    echo "exit status $status, output $(wc -c <out.txt) bytes"
    tail -n 1 time.txt
  done
done
