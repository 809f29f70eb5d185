#!/usr/bin/env bash
# Checks the source layout with clang-format, builds VARNO twice (Release,
# and AddressSanitizer+UBSan with checked containers) and runs every test in
# both builds; then builds the fuzz targets with clang (build-fuzz) and runs
# each for a few seconds. Installs
# the build tools it needs when they are missing and it runs as root; so
# too the tools of the fault tests (a fake clock, a system-call tracer),
# whose tests are skipped with a message when those are absent.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v clang++ >/dev/null || need+=(clang)
command -v clang-format >/dev/null || need+=(clang-format)
compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ] && [ "$(id -u)" != 0 ]; then
  echo "missing build tools: ${need[*]} (install them, e.g. with apt-get)" >&2
  exit 1
fi
optional=()
compgen -G "/usr/lib/*/faketime/libfaketime.so.1" >/dev/null || optional+=(faketime)
command -v strace >/dev/null || optional+=(strace)
# References of the energy tests (primer3's oligotm and ntthal) and the
# browser of the report test; their tests skip with a message without them.
command -v ntthal >/dev/null || optional+=(primer3)
command -v chromium >/dev/null || optional+=(chromium)
[ "$(id -u)" = 0 ] || optional=()
if [ $(( ${#need[@]} + ${#optional[@]} )) -gt 0 ]; then
  apt-get update -qq || [ ${#need[@]} -eq 0 ]
fi
if [ ${#need[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" </dev/null
fi
if [ ${#optional[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${optional[@]}" </dev/null ||
    echo "could not install ${optional[*]}: their fault tests are skipped" >&2
fi

# Optional: the workflow test runs Snakemake where it can be installed and
# is skipped with a message otherwise.
if ! command -v snakemake >/dev/null && [ "$(id -u)" = 0 ]; then
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq snakemake </dev/null >/dev/null; } ||
    echo "snakemake could not be installed: the workflow test will be skipped" >&2
fi

# The sources keep the layout of .clang-format; a change that breaks it
# fails here, before anything is built.
echo "=== format check (clang-format)"
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 clang-format --style=file --dry-run -Werror

jobs=$(nproc 2>/dev/null || echo 2)

# The builds after the first run beside the tests before them, at the lowest
# priority: they take the time those tests leave (tests that wait for a
# child or a timer, the last long tests), not the tests' own. Each build's
# output is kept and shown when the build is waited for; a build still
# running when the script ends early is stopped.
bg_pid=
bg_log=
start_build() { # log file, then the commands of the build (one shell text)
  bg_log=$1
  # A process group of its own (job control), so that it can be stopped
  # whole; the same session, so that its low priority counts against the
  # tests' (a session of its own would get a fair share of its own).
  set -m
  nice -n 19 bash -c "set -euo pipefail; $2" >"$bg_log" 2>&1 </dev/null &
  bg_pid=$!
  set +m
}
finish_build() {
  local status=0
  wait "$bg_pid" || status=$?
  bg_pid=
  cat "$bg_log"
  return "$status"
}
trap '[ -z "$bg_pid" ] || kill -- -"$bg_pid" 2>/dev/null || true' EXIT

echo "=== release build (build)"
cmake -S . -B build -DVARNO_WERROR=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"

mkdir -p build-logs
start_build build-logs/asan-build.log \
  "cmake -S . -B build-asan -DVARNO_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNO_SANITIZE=ON >/dev/null
   cmake --build build-asan -j $jobs"
echo "=== release tests (build)"
(cd build && ctest --output-on-failure -j "$jobs" </dev/null)

echo "=== asan build (build-asan)"
finish_build
start_build build-logs/fuzz-build.log \
  "cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNO_FUZZ=ON \
         -DVARNO_TESTS=OFF -DVARNO_WERROR=ON >/dev/null
   cmake --build build-fuzz -j $jobs --target fuzz_targets"
echo "=== asan tests (build-asan)"
(cd build-asan && ctest --output-on-failure -j "$jobs" </dev/null)

echo "=== fuzz build (build-fuzz): short runs of every fuzz target"
finish_build
(cd build-fuzz && ctest --output-on-failure -j "$jobs" -R '^fuzz\.' </dev/null)
