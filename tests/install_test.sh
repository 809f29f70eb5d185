#!/usr/bin/env bash
# Installs a built tree into a scratch prefix, builds the Debian package from
# it, and checks that both hold the program, the manual page and the
# documents, that the package declares its dependencies, and that the manual
# page is free of formatter warnings.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
# Exits 77 (skipped) when a Debian packaging tool is missing.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)

for tool in cpack dpkg-deb groff; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/varno-install-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Manual page: groff reports every warning on standard error.
warnings=$(groff -ww -man -Tutf8 "$source/docs/varno.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "groff warnings in varno.1:"$'\n'"$warnings"

# Install into a prefix.
cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log"
[ -x "$scratch/prefix/bin/varno" ] || fail "bin/varno not installed"
[ -f "$scratch/prefix/share/man/man1/varno.1" ] || fail "share/man/man1/varno.1 not installed"
cmp -s "$source/docs/varno.1" "$scratch/prefix/share/man/man1/varno.1" || fail "installed varno.1 differs"
[ -f "$scratch/prefix/share/doc/varno/examples/default/config.txt" ] || fail "examples not installed"
# Every document beside the README, so that its links lead somewhere.
for doc in "$source"/docs/*.md; do
  cmp -s "$doc" "$scratch/prefix/share/doc/varno/docs/$(basename "$doc")" || fail "docs/$(basename "$doc") not installed"
done

# The installed program runs: two arguments are refused at once with status 2.
status=0
(cd "$scratch" && "$scratch/prefix/bin/varno" a b </dev/null >/dev/null 2>&1) || status=$?
[ "$status" = 2 ] || fail "installed varno exited with $status for two arguments, expected 2"

# Package.
(cd "$build" && cpack -G DEB -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1) || {
  cat "$scratch/cpack.log"
  fail "cpack failed"
}
deb=$(ls "$scratch"/pkg/varno_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack wrote no .deb"
contents=$(dpkg-deb -c "$deb")
grep -Eq ' \./usr/bin/varno$' <<<"$contents" || fail "package lacks usr/bin/varno:"$'\n'"$contents"
grep -Eq ' \./usr/share/man/man1/varno\.1(\.gz)?$' <<<"$contents" || fail "package lacks the manual page:"$'\n'"$contents"
grep -Eq ' \./usr/share/doc/varno/docs/configuration\.md$' <<<"$contents" || fail "package lacks the documents:"$'\n'"$contents"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6; do
  grep -q "$lib" <<<"$depends" || fail "Depends ($depends) does not name $lib"
done
maintainer=$(dpkg-deb -f "$deb" Maintainer)
grep -q '@example\.org' <<<"$maintainer" || fail "maintainer is '$maintainer'"
[ "$(dpkg-deb -f "$deb" Package)" = varno ] || fail "package name is not varno"

# The packaged program runs from the unpacked tree as well.
dpkg-deb -x "$deb" "$scratch/unpacked"
status=0
(cd "$scratch" && "$scratch/unpacked/usr/bin/varno" a b </dev/null >/dev/null 2>&1) || status=$?
[ "$status" = 2 ] || fail "packaged varno exited with $status for two arguments, expected 2"

echo "ok: installed and packaged $(basename "$deb") (Depends: $depends)"

# A build with the Python module packages it beside the program.
if grep -q '^VARNO_PYTHON:BOOL=ON' "$build/CMakeCache.txt"; then
  pydeb=$(ls "$scratch"/pkg/python3-varno_*.deb 2>/dev/null | head -n 1)
  [ -n "$pydeb" ] || fail "cpack wrote no python3-varno package"
  pycontents=$(dpkg-deb -c "$pydeb")
  grep -Eq ' \./usr/lib/python3/dist-packages/varno/__init__\.py$' <<<"$pycontents" || fail "python3-varno lacks the package"
  grep -Eq ' \./usr/lib/python3/dist-packages/varno/_varno\..*\.so$' <<<"$pycontents" || fail "python3-varno lacks _varno"
  grep -q 'python3-numpy' <<<"$(dpkg-deb -f "$pydeb" Depends)" || fail "python3-varno does not depend on python3-numpy"
fi
