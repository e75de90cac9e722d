#!/usr/bin/env bash
# Runs the built viewer headless over the sample documentation and a large
# file under the allocation counter: listing, reading, paging to the end and
# back, and leaving must not touch the heap once main has begun.
set -euo pipefail
viewer=$1
counter=$2
docs=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/drive/DOCS" "$work/counts"
cp "$docs"/*.TXT "$work/drive/DOCS/"
cp "$viewer" "$work/drive/DOCS/QVX-INFO.EXE"
seq 1 300000 >"$work/drive/DOCS/BIG.TXT"
cd "$work/drive"
# Open the first file, page, go to its end and back; then the large one.
keys=$'\r\e[6~\e[6~\e[F\e[A\e[H\e\e[B\r\e[F\e[5~\e\e'
status=0
printf '%s' "$keys" | QVX_DRIVE_C="$work/drive" QVX_ALLOC_COUNT_DIR="$work/counts" \
  LD_PRELOAD="$counter" "$work/drive/DOCS/QVX-INFO.EXE" >"$work/out" || status=$?
[ "$status" -eq 0 ] || { echo "viewer exit code $status"; cat "$work/out"; exit 1; }
n=$(cat "$work/counts"/*)
echo "viewer: $n heap allocations after main"
[ "$n" -eq 0 ]
