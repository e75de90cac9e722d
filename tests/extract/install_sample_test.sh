#!/usr/bin/env bash
# Installs the sample package headless, as a user would with piped keys, and
# checks the installed tree byte for byte against the staged package files,
# the temp archive gone from the starting directory, and the viewer started
# from the destination's documentation directory.
set -euo pipefail
installer=$(realpath "$1")
staged=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive/START"
cd "$work/drive/START"

fail() { echo "FAIL: $*"; exit 1; }

run=("$installer")
if command -v strace >/dev/null; then
  run=(strace -f -qq -e trace=execve -o "$work/trace" "$installer")
fi
status=0
printf 'C:\\DEST\rkk' | QVX_DRIVE_C="$work/drive" "${run[@]}" >"$work/out" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "unexpected output: $(cat "$work/out")"

diff -r "$staged" "$work/drive/DEST" || fail "the installed tree differs from the package files"
[ ! -e "$work/drive/START/TEMPINST.QVX" ] || fail "TEMPINST.QVX left behind"
[ -z "$(ls -A "$work/drive/START")" ] || fail "files left in the starting directory: $(ls -A "$work/drive/START")"
[ -x "$work/drive/DEST/DOCS/QVX-INFO.EXE" ] || fail "the viewer is not executable"

if [ -f "$work/trace" ]; then
  grep -q "execve(\"$work/drive/DEST/DOCS/QVX-INFO.EXE\"" "$work/trace" || fail "the viewer was not started"
else
  echo "strace missing: the start of the viewer is not checked"
fi
echo "sample package installed: $(find "$work/drive/DEST" -type f | wc -l) files"
