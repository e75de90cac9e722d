#!/usr/bin/env bash
# Runs the sample installer headless through a whole installation, the viewer
# included, under the allocation counter, and fails unless every process of
# the run made no heap allocation after main began.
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
bad=0
for f in "$work/counts"/*; do
  n=$(cat "$f")
  echo "process $(basename "$f"): $n heap allocations after main"
  [ "$n" -eq 0 ] || bad=1
done
exit $bad
