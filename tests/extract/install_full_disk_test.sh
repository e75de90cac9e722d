#!/usr/bin/env bash
# A package of 12 MB installed where the writes cannot all fit: under a
# file-size limit, and on small disks of their own (a tmpfs in a mount
# namespace; left out where none can be made). Each run must stop with 101
# at the write that met the limit, with every byte that fitted on disk:
# earlier files whole, the failing one a prefix of its source, and a full
# disk full to its last block. Each limit falls in the last megabyte of its
# file, where a write held back would only fail at the file's close.
#   install_full_disk_test.sh QVX-PACK PICTURE
set -euo pipefail
pack=$(realpath "$1")
picture=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/pkg/src"
cp "$picture" "$work/pkg/screen.bin"
head -c $((3 * 1048576 + 5)) /dev/urandom >"$work/pkg/src/A.BIN"
head -c $((4 * 1048576 - 5000)) /dev/urandom >"$work/pkg/src/B.BIN"
head -c $((5 * 1048576 + 3)) /dev/urandom >"$work/pkg/src/C.BIN"
{
  printf 'picture = "screen.bin"\n[release]\nreleaser = "TEST"\ndate = "01-02-03"\ntime = "12:00"\n'
  for f in A B C; do printf '[[row]]\nfile = "%s.BIN"\nsource = "src/%s.BIN"\n' "$f" "$f"; done
  # The table's other rows: one directory, entered again and again.
  for n in $(seq 4 18); do printf '[[row]]\ndir = "DOCS"\n'; done
} >"$work/pkg/manifest.toml"
"$pack" build "$work/pkg/manifest.toml" -o "$work/installer" >/dev/null 2>&1
cat "$work/pkg/src/A.BIN" "$work/pkg/src/B.BIN" "$work/pkg/src/C.BIN" >"$work/payload"

# is_prefix FILE SOURCE: FILE holds the first bytes of SOURCE.
is_prefix() { cmp -s "$1" <(head -c "$(stat -c %s "$1")" "$2"); }
# expect_stop DIR PLACE: the run recorded in DIR stopped with 101 at PLACE.
expect_stop() {
  [ "$(cat "$1/status")" -eq 101 ] || fail "$1: exit code $(cat "$1/status"): $(cat "$1/out")"
  [ "$(cat "$1/out")" = "Runtime error 101 at $2."$'\r' ] || fail "$1: output $(cat "$1/out")"
}

# The file-size limit, below the payload: the temp archive holds exactly the
# payload's first bytes up to the limit.
limit=$((11 * 1048576 + 1000))
run="$work/limited"
mkdir -p "$run/drive/DEST"
status=0
(cd "$run/drive" && printf 'C:\\DEST\rkk' | QVX_DRIVE_C="$run/drive" prlimit --fsize="$limit" "$work/installer" \
  >"$run/out") || status=$?
echo "$status" >"$run/status"
expect_stop "$run" 0201:0007
[ "$(stat -c %s "$run/drive/TEMPINST.QVX")" -eq "$limit" ] || fail "the temp archive is not cut at the limit"
is_prefix "$run/drive/TEMPINST.QVX" "$work/payload" || fail "the temp archive is not the payload's start"

# The disks: a mount namespace as root, otherwise one inside a user namespace.
if unshare -m true 2>/dev/null; then
  namespace=(unshare -m)
elif unshare -rm true 2>/dev/null; then
  namespace=(unshare -rm)
else
  echo "no mount namespace to be had here: the full-disk runs are left out"
  exit 0
fi
# on_disk SIZE RUN: installs on a tmpfs of SIZE; RUN/disk keeps a copy of
# what the disk held at the end, RUN/free its free blocks.
on_disk() {
  mkdir -p "$2/disk" "$2/drive"
  "${namespace[@]}" bash -c '
    mount -t tmpfs -o size="$1" qvx "$2/drive" || exit 1
    cd "$2/drive" && mkdir DEST
    status=0
    printf "C:\\\\DEST\rkk" | QVX_DRIVE_C="$2/drive" "$3" >"$2/out" || status=$?
    echo "$status" >"$2/status"
    stat -f -c %a . >"$2/free"
    cp -a . "$2/disk/"
  ' _ "$1" "$2" "$work/installer"
}

# Room for the temp archive (3071 blocks of 4 KB), A (769) and 900 blocks
# of B's 1023: B stops at its first byte that does not fit, and A and the
# temp archive stay whole.
run="$work/files"
on_disk $(((3071 + 769 + 900) * 4))k "$run"
expect_stop "$run" 0203:0005
[ "$(cat "$run/free")" -eq 0 ] || fail "the disk has $(cat "$run/free") blocks free after B"
cmp -s "$run/disk/TEMPINST.QVX" "$work/payload" || fail "the temp archive is not whole"
cmp -s "$run/disk/DEST/A.BIN" "$work/pkg/src/A.BIN" || fail "A.BIN is not whole"
is_prefix "$run/disk/DEST/B.BIN" "$work/pkg/src/B.BIN" || fail "B.BIN is not the start of its source"
[ ! -e "$run/disk/DEST/C.BIN" ] || fail "C.BIN was made"

# No room for the payload: the temp archive stops at the disk's end.
run="$work/archive"
on_disk 11776k "$run"
expect_stop "$run" 0201:0007
[ "$(cat "$run/free")" -eq 0 ] || fail "the disk has $(cat "$run/free") blocks free after the archive"
is_prefix "$run/disk/TEMPINST.QVX" "$work/payload" || fail "the temp archive is not the payload's start"
[ -z "$(ls "$run/disk/DEST")" ] || fail "files were made: $(ls "$run/disk/DEST")"
