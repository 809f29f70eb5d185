#!/usr/bin/env bash
# Long fuzz runs by hand: builds the libFuzzer targets with clang into
# build-fuzz and runs each for the given number of seconds (default 600),
# all targets at once, with the given number of worker processes each.
# Usage: scripts/fuzz.sh [seconds] [workers] [target...]
# New inputs go to build-fuzz/fuzz-runs/<target>/corpus, findings to
# build-fuzz/fuzz-runs/<target>/, the log to build-fuzz/fuzz-runs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
workers=${2:-1}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(config seqfiles checks)

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVARNO_FUZZ=ON -DVARNO_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

runs=$PWD/build-fuzz/fuzz-runs
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$runs/$t/corpus"
  fork=()
  [ "$workers" -gt 1 ] && fork=(-fork="$workers")
  (cd "$runs/$t" && exec "$OLDPWD/build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=30 \
      -rss_limit_mb=4096 -print_final_stats=1 "${fork[@]}" -artifact_prefix="$runs/$t/" \
      "$runs/$t/corpus" "$OLDPWD/fuzz/corpus/$t") >"$runs/$t.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "${targets[$i]}: no finding"
  else
    echo "${targets[$i]}: FINDING, see $runs/${targets[$i]}.log"; status=1
  fi
  grep -E '^#[0-9]+' "$runs/${targets[$i]}.log" | tail -1
done
exit $status
