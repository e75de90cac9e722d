#!/usr/bin/env bash
# Packs a package of its own with qvx-pack and installs it headless: files
# before and after directory rows, an empty file, a widened file converted
# back, every byte value, and a viewer that leaves a mark when it is started.
# Then the same installer is given an ordinary file as the destination and
# must stop with the runtime-error message, leaving the temp archive.
set -euo pipefail
pack=$(realpath "$1")
picture=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

pkg="$work/pkg"
mkdir -p "$pkg/src"
cp "$picture" "$pkg/screen.bin"
printf 'a readme\r\n' >"$pkg/src/README.TXT"
: >"$pkg/src/EMPTY.TXT"
/usr/bin/python3 -c 'import sys; sys.stdout.buffer.write(bytes(range(256)) * 9 + b"\x1a\r\n")' >"$pkg/src/ALL.BIN"
printf '#!/bin/sh\npwd >VIEWER.RAN\n' >"$pkg/src/QVX-INFO.EXE"
rows=$'[[row]]\nfile = "README.TXT"\nsource = "src/README.TXT"\n'
rows+=$'[[row]]\nfile = "ALL.BI_"\nsource = "src/ALL.BIN"\nwiden = true\n'
rows+=$'[[row]]\nfile = "EMPTY.TXT"\nsource = "src/EMPTY.TXT"\n'
rows+=$'[[row]]\ndir = "DOCS"\n'
rows+=$'[[row]]\nfile = "QVX-INFO.EXE"\nsource = "src/QVX-INFO.EXE"\n'
rows+=$'[[row]]\ndir = "DATA"\n'
for n in $(seq 1 12); do
  head -c $((n * 1000 + 7)) /dev/urandom >"$pkg/src/D$n.DAT"
  rows+=$'[[row]]\n'"file = \"D$n.DAT\""$'\n'"source = \"src/D$n.DAT\""$'\n'
done
{
  printf 'picture = "screen.bin"\n[release]\nreleaser = "TEST"\ndate = "01-02-03"\ntime = "12:00"\n'
  printf '%s' "$rows"
} >"$pkg/manifest.toml"
"$pack" build "$pkg/manifest.toml" -o "$work/installer" >/dev/null

mkdir -p "$work/drive/START"
cd "$work/drive/START"
status=0
printf 'C:\\DEST\rkk' | QVX_DRIVE_C="$work/drive" "$work/installer" >"$work/out" || status=$?
[ "$status" -eq 0 ] || fail "exit code $status: $(cat "$work/out")"

dest="$work/drive/DEST"
expected=$(printf '%s\n' ALL.BIC DATA DOCS EMPTY.TXT README.TXT)
[ "$(ls "$dest")" = "$expected" ] || fail "destination holds: $(ls "$dest")"
cmp "$dest/README.TXT" "$pkg/src/README.TXT" || fail "README.TXT differs"
cmp "$dest/ALL.BIC" "$pkg/src/ALL.BIN" || fail "the widened file was not converted back"
[ ! -s "$dest/EMPTY.TXT" ] || fail "EMPTY.TXT is not empty"
[ "$(ls "$dest/DOCS")" = "QVX-INFO.EXE" ] || fail "DOCS holds: $(ls "$dest/DOCS")"
for n in $(seq 1 12); do cmp "$dest/DATA/D$n.DAT" "$pkg/src/D$n.DAT" || fail "D$n.DAT differs"; done
[ "$(ls "$dest/DATA" | wc -l)" -eq 12 ] || fail "DATA holds: $(ls "$dest/DATA")"
# The viewer runs in the starting directory, where the temp archive was.
[ "$(ls -A "$work/drive/START")" = "VIEWER.RAN" ] || fail "starting directory holds: $(ls -A "$work/drive/START")"
[ "$(cat "$work/drive/START/VIEWER.RAN")" = "$work/drive/START" ] || fail "the viewer ran in $(cat VIEWER.RAN)"

# An ordinary file accepted as the destination: the change into it stops the
# installer, and the temp archive stays.
rm VIEWER.RAN
echo text >"$work/drive/PLAIN.TXT"
status=0
printf 'C:\\PLAIN.TXT\rk' | QVX_DRIVE_C="$work/drive" "$work/installer" >"$work/out" || status=$?
[ "$status" -eq 3 ] || fail "exit code $status for an ordinary file as the destination"
[ "$(cat "$work/out")" = $'Runtime error 003 at 0203:0002.\r' ] || fail "output: $(od -c "$work/out")"
[ -s "$work/drive/START/TEMPINST.QVX" ] || fail "the temp archive was not left"
[ "$(cat "$work/drive/PLAIN.TXT")" = text ] || fail "PLAIN.TXT changed"

# A read-only file of the second row's name: the screen shows the line of the
# row that failed and the bar cell of the row before it.
mkdir -p "$work/drive/RO"
echo keep >"$work/drive/RO/ALL.BI_"
chmod 444 "$work/drive/RO/ALL.BI_"
status=0
printf 'C:\\RO\rk' | QVX_DRIVE_C="$work/drive" QVX_SCREEN_DUMP="$work/screen" "$work/installer" >"$work/out" ||
  status=$?
[ "$status" -eq 5 ] || fail "exit code $status for a read-only file"
[ "$(cat "$work/out")" = $'Runtime error 005 at 0203:0003.\r' ] || fail "output: $(od -c "$work/out")"
[ "$(cat "$work/drive/RO/ALL.BI_")" = keep ] || fail "the read-only file changed"
/usr/bin/python3 - "$work/screen" <<'PY' || fail "the screen at the failure"
import sys
rows = open(sys.argv[1], encoding="utf-8").read().split("\n")[:25]
window = [rows[13 + k][46:78].rstrip() for k in range(5)]
assert window == ["README.TXT", "ALL.BI_", "", "", ""], window
assert rows[7][42:73] == "\u2591" + " " * 24 + "[..4%]", rows[7][42:73]
PY
echo "package installed and the failures reported"
