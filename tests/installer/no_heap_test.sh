#!/usr/bin/env bash
# Runs the sample installer headless through a whole installation, the viewer
# included, under the allocation counter, then through refused destinations
# and a runtime-error stop (the lines on standard error), each of its
# options and an install with --target, and fails unless every process made
# no heap allocation after main began.
set -euo pipefail
installer=$1
counter=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive" "$work/counts"
cd "$work/drive"
status=0
printf 'C:\\DEST\rkk\033' | QVX_DRIVE_C="$work/drive" QVX_ALLOC_COUNT_DIR="$work/counts" \
  LD_PRELOAD="$counter" "$installer" >"$work/out" || status=$?
[ "$status" -eq 0 ] || { echo "installer exit code $status"; cat "$work/out"; exit 1; }
[ -f "$work/drive/DEST/DOCS/QVX-INFO.EXE" ] || { echo "the package was not installed"; exit 1; }
files=$(ls "$work/counts" | wc -l)
[ "$files" -ge 2 ] || { echo "expected the installer and the viewer to be counted, got $files"; exit 1; }

mkdir -p "$work/drive/RO"
echo keep >"$work/drive/RO/README.TXT"
chmod 444 "$work/drive/RO/README.TXT"
status=0
printf 'D:\\X\r\b\b\b\bC:\\RO\rk' | QVX_DRIVE_C="$work/drive" QVX_ALLOC_COUNT_DIR="$work/counts" \
  LD_PRELOAD="$counter" "$installer" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 5 ] || { echo "installer exit code $status for a read-only file"; cat "$work/out"; exit 1; }
[ "$(wc -l <"$work/err")" -eq 2 ] || { echo "expected two lines on standard error:"; cat "$work/err"; exit 1; }
for option in --list --check --help --version; do
  QVX_ALLOC_COUNT_DIR="$work/counts" LD_PRELOAD="$counter" "$installer" "$option" >"$work/out" ||
    { echo "installer $option failed"; exit 1; }
done
QVX_ALLOC_COUNT_DIR="$work/counts" LD_PRELOAD="$counter" "$installer" --target "$work/target" >"$work/out" ||
  { echo "installer --target failed"; cat "$work/out"; exit 1; }
[ -f "$work/target/DOCS/QVX-INFO.EXE" ] || { echo "--target installed nothing"; exit 1; }
files=$(ls "$work/counts" | wc -l)
[ "$files" -ge 8 ] || { echo "expected eight processes to be counted, got $files"; exit 1; }
bad=0
for f in "$work/counts"/*; do
  n=$(cat "$f")
  echo "process $(basename "$f"): $n heap allocations after main"
  [ "$n" -eq 0 ] || bad=1
done
exit $bad
