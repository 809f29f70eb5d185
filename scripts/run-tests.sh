#!/usr/bin/env bash
# Checks the source layout with clang-format, builds VARNO twice (Release,
# and AddressSanitizer+UBSan with checked containers) and runs every test in
# both builds; then builds the fuzz targets with clang (build-fuzz) and runs
# each for a few seconds. Installs
# the build tools it needs when they are missing and it runs as root; so
# too, without their recommended packages, the optional tools of some tests
# (a fake clock, a system-call tracer, groff, primer3, chromium, Snakemake),
# whose tests are skipped with a message when those are absent. Ends with
# one line per skipped test and its reason.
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
optional=()
compgen -G "/usr/lib/*/faketime/libfaketime.so.1" >/dev/null || optional+=(faketime)
command -v strace >/dev/null || optional+=(strace)
# The manual page's lint in the install test.
command -v groff >/dev/null || optional+=(groff-base)
# References of the energy tests (primer3's oligotm and ntthal) and the
# browser of the report test; their tests skip with a message without them.
command -v ntthal >/dev/null || optional+=(primer3)
command -v chromium >/dev/null || optional+=(chromium)
# The Python module and its tests (Debian's pybind11, NumPy and pytest);
# without them the module is not built and its tests are left out.
[ -e /usr/lib/cmake/pybind11/pybind11Config.cmake ] || optional+=(pybind11-dev python3-pybind11)
/usr/bin/python3 -c 'import numpy' 2>/dev/null || optional+=(python3-numpy)
/usr/bin/python3 -c 'import pytest' 2>/dev/null || optional+=(python3-pytest)
# The schema validator of the JSON test (it has a small one of its own).
/usr/bin/python3 -c 'import jsonschema' 2>/dev/null || optional+=(python3-jsonschema)
# The workflow test, installed on its own below: it is the largest.
workflow=()
command -v snakemake >/dev/null || workflow+=(snakemake)
if [ "$(id -u)" != 0 ]; then
  if [ ${#need[@]} -gt 0 ]; then
    echo "missing build tools: ${need[*]} (install them, e.g. with apt-get)" >&2
  fi
  if [ $(( ${#optional[@]} + ${#workflow[@]} )) -gt 0 ]; then
    echo "optional test tools missing: ${optional[*]} ${workflow[*]} (their tests are skipped; install them" \
         "with apt-get install --no-install-recommends)" >&2
  fi
  [ ${#need[@]} -eq 0 ] || exit 1
  optional=()
  workflow=()
fi
if [ $(( ${#need[@]} + ${#optional[@]} )) -gt 0 ]; then
  apt-get update -qq || [ ${#need[@]} -eq 0 ]
fi
if [ ${#need[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" </dev/null
fi
if [ ${#optional[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${optional[@]}" </dev/null ||
    echo "could not install ${optional[*]}: their fault tests are skipped" >&2
fi

# Optional: the workflow test runs Snakemake where it can be installed and
# is skipped with a message otherwise.
if [ ${#workflow[@]} -gt 0 ]; then
  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${workflow[@]}" </dev/null >/dev/null; } ||
    echo "snakemake could not be installed: the workflow test will be skipped" >&2
fi

# The skipped tests of every build, listed when the script ends (also when
# a build or a test fails): ctest itself says why only for failed tests.
skips=$(mktemp)
trap 'if [ -s "$skips" ]; then echo "=== skipped tests"; cat "$skips"; fi; rm -f "$skips"' EXIT

# Runs ctest in build directory $1 (label $2) with the remaining arguments,
# then adds its skipped tests and their reasons to the list.
run_ctest() {
  local dir=$1 label=$2 status=0
  shift 2
  (cd "$dir" && ctest --output-on-failure "$@" </dev/null) | tee "$dir/ctest-output.txt" || status=$?
  python3 scripts/list-skips.py "$label" "$dir/ctest-output.txt" "$dir" >>"$skips" || true
  return "$status"
}

# The sources keep the layout of .clang-format; a change that breaks it
# fails here, before anything is built.
echo "=== format check (clang-format)"
find src tests bench fuzz python \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 clang-format --style=file --dry-run -Werror

jobs=$(nproc 2>/dev/null || echo 2)
# Both builds make the Python module where its tools are installed.
python=-DVARNO_PYTHON=OFF
if [ -e /usr/lib/cmake/pybind11/pybind11Config.cmake ] && /usr/bin/python3 -c 'import numpy, pytest' 2>/dev/null; then
  python=-DVARNO_PYTHON=ON
else
  echo "skip: pybind11, NumPy or pytest not installed: the Python module and its tests are left out"
fi
for variant in release asan; do
  dir=build
  flags=(-DCMAKE_BUILD_TYPE=Release "$python")
  if [ "$variant" = asan ]; then
    dir=build-asan
    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNO_SANITIZE=ON "$python")
  fi
  echo "=== $variant build ($dir)"
  cmake -S . -B "$dir" -DVARNO_WERROR=ON "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  run_ctest "$dir" "$variant" -j "$jobs"
done

echo "=== fuzz build (build-fuzz): short runs of every fuzz target"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNO_FUZZ=ON \
      -DVARNO_TESTS=OFF -DVARNO_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets
run_ctest build-fuzz fuzz -j "$jobs" -R '^fuzz\.'
