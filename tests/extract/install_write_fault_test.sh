#!/usr/bin/env bash
# A host write that fails with an I/O error at byte 1,000,000 of a file,
# once or for good, while the installer holds writes back (a tmpfs of its
# own, in a mount namespace; left out where none can be made). Each run must
# stop with 160 at the write call, as a program writing at once would, not
# at the close, and leave a clean prefix of the file on disk: a file whose
# bytes all wait for its close, one whose first megabyte goes out at a
# write, and the scratch file of a conversion.
#   install_write_fault_test.sh QVX-PACK PICTURE SHIM
set -euo pipefail
pack=$(realpath "$1")
picture=$(realpath "$2")
shim=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

if unshare -m true 2>/dev/null; then
  namespace=(unshare -m)
elif unshare -rm true 2>/dev/null; then
  namespace=(unshare -rm)
else
  echo "no mount namespace to be had here: writes are not held back, the runs are left out"
  exit 0
fi

mkdir -p "$work/pkg/src"
cp "$picture" "$work/pkg/screen.bin"
head -c 1000100 /dev/urandom >"$work/pkg/src/BIG.TXT"
head -c $((3 * 1048576)) /dev/urandom >"$work/pkg/src/HUGE.BIN"
head -c 1200000 /dev/urandom >"$work/pkg/src/W.DAC"
{
  printf 'picture = "screen.bin"\n[release]\nreleaser = "TEST"\ndate = "01-02-03"\ntime = "12:00"\n'
  printf '[[row]]\nfile = "BIG.TXT"\nsource = "src/BIG.TXT"\n'
  printf '[[row]]\nfile = "HUGE.BIN"\nsource = "src/HUGE.BIN"\n'
  printf '[[row]]\nfile = "W.DA_"\nsource = "src/W.DAC"\nwiden = true\n'
  for n in $(seq 4 18); do printf '[[row]]\ndir = "DOCS"\n'; done
} >"$work/pkg/manifest.toml"
"$pack" build "$work/pkg/manifest.toml" -o "$work/installer" >/dev/null 2>&1

# run NAME FILE [lasting]: installs on a fresh tmpfs with the fault in FILE;
# NAME/status, NAME/out and a copy of the disk in NAME/disk.
run() {
  local dir="$work/$1"
  mkdir -p "$dir/disk" "$dir/drive"
  "${namespace[@]}" bash -c '
    mount -t tmpfs -o size=64m qvx "$1/drive" || exit 1
    cd "$1/drive" && mkdir DEST
    status=0
    printf "C:\\\\DEST\rkk" | env QVX_DRIVE_C="$1/drive" LD_PRELOAD="$2" QVX_FAULT_FILE="$3" \
      QVX_FAULT_AT=1000000 ${4:+QVX_FAULT_LASTING=1} timeout -s KILL 60 "$5" >"$1/out" 2>"$1/err" || status=$?
    echo "$status" >"$1/status"
    cp -a . "$1/disk/"
  ' _ "$dir" "$shim" "$2" "${3:-}" "$work/installer"
}
# expect RUN PLACE FILE SOURCE: the run stopped with 160 at PLACE, and FILE
# on its disk is a prefix of SOURCE that ends before the failing byte.
expect() {
  local dir="$work/$1"
  [ "$(cat "$dir/status")" -eq 160 ] || fail "$1: exit code $(cat "$dir/status"): $(cat "$dir/out" "$dir/err")"
  [ "$(cat "$dir/out")" = "Runtime error 160 at $2."$'\r' ] || fail "$1: output $(cat "$dir/out")"
  grep -q "runtime error 160 at $2: cannot write .*: write fault$" "$dir/err" || fail "$1: said $(cat "$dir/err")"
  local size
  size=$(stat -c %s "$dir/disk/$3")
  [ "$size" -le 1000000 ] || fail "$1: $3 holds $size bytes, past the failing byte"
  cmp -s "$dir/disk/$3" <(head -c "$size" "$4") || fail "$1: $3 is not a clean prefix of its bytes"
}

for lasting in "" lasting; do
  run "big$lasting" BIG.TXT $lasting
  expect "big$lasting" 0203:0005 DEST/BIG.TXT "$work/pkg/src/BIG.TXT"
  run "huge$lasting" HUGE.BIN $lasting
  expect "huge$lasting" 0203:0005 DEST/HUGE.BIN "$work/pkg/src/HUGE.BIN"
  cmp -s "$work/huge$lasting/disk/DEST/BIG.TXT" "$work/pkg/src/BIG.TXT" || fail "huge$lasting: BIG.TXT is not whole"
  run "scratch$lasting" TEMPUNP.TMP $lasting
  expect "scratch$lasting" 0204:0004 DEST/TEMPUNP.TMP "$work/pkg/src/W.DAC"
done
echo "every write fault stopped at its write with a clean prefix on disk"
