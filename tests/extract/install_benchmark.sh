#!/usr/bin/env bash
# Times a headless install of a package of 18 files of 20 MB each against
# `tar -xf` of the same files and against a plain loop of 128-byte reads and
# writes of the same bytes (dd bs=128), each the median of three runs on the
# same file system. Not part of the test run: it writes about 1.5 GB.
#   tests/extract/install_benchmark.sh [build-dir] [work-dir]
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d "${2:-/tmp}/qvx-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
files=18
size=$((20 * 1024 * 1024))

mkdir -p "$work/pkg/files"
cp "$build/package-stage/art/screen.bin" "$work/pkg/screen.bin"
{
  echo 'picture = "screen.bin"'
  printf '[release]\nreleaser = "BENCH"\ndate = "05-09-97"\ntime = "22:31"\n'
  for n in $(seq 1 $files); do
    head -c $size /dev/urandom >"$work/pkg/files/FILE$n.BIN"
    printf '[[row]]\nfile = "FILE%s.BIN"\nsource = "files/FILE%s.BIN"\n' "$n" "$n"
  done
} >"$work/pkg/manifest.toml"
"$build/tools/qvx-pack/qvx-pack" build "$work/pkg/manifest.toml" -o "$work/installer" >/dev/null 2>&1
(cd "$work/pkg/files" && tar -cf "$work/pkg.tar" FILE*.BIN)
cat "$work"/pkg/files/FILE{1..18}.BIN >"$work/payload"

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }

install_once() {
  rm -rf "$work/drive" && mkdir -p "$work/drive/DEST" && sync
  (cd "$work/drive" && seconds sh -c "printf 'C:\\\\DEST\\rkk' | QVX_DRIVE_C='$work/drive' '$work/installer'")
  cmp -s "$work/drive/DEST/FILE18.BIN" "$work/pkg/files/FILE18.BIN" || { echo "install failed" >&2; exit 1; }
}
# The same start with no keys: it ends at the destination field, so this is
# the payload separation alone.
separate_once() {
  rm -rf "$work/drive" && mkdir -p "$work/drive" && sync
  (cd "$work/drive" && seconds sh -c "QVX_DRIVE_C='$work/drive' '$work/installer' </dev/null || true")
}
tar_once() {
  rm -rf "$work/out" && mkdir -p "$work/out" && sync
  seconds tar -xf "$work/pkg.tar" -C "$work/out"
}
loop_once() {
  rm -rf "$work/out" && mkdir -p "$work/out" && sync
  seconds sh -c "for n in \$(seq 0 $((files - 1))); do
    dd if='$work/payload' of='$work/out/FILE\$n.BIN' bs=128 skip=\$((n * $size / 128)) count=$((size / 128)) status=none
  done"
}
median() { sort -n | sed -n 2p; }

install=$(for i in 1 2 3; do install_once; done | median)
separate=$(for i in 1 2 3; do separate_once; done | median)
tarx=$(for i in 1 2 3; do tar_once; done | median)
loop=$(for i in 1 2 3; do loop_once; done | median)
echo "install $install s (payload separation alone $separate s), tar -xf $tarx s, 128-byte loop $loop s"
awk -v i="$install" -v t="$tarx" -v l="$loop" \
  'BEGIN { printf "install / tar -xf = %.1f, install / 128-byte loop = %.2f\n", i / t, i / l }'
