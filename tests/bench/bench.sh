#!/usr/bin/env bash
# The speed and size figures, each from this run on this machine next to its
# anchor, as a ratio: the median of paired runs (each figure measured right
# after its anchor), with the lowest and highest ratio. A benchmark, not a
# test: it prints and never fails on a figure.
#   tests/bench/bench.sh [BUILD_DIR]
# BENCH_RUNS (default 5) sets the pairs of the long runs, BENCH_DIR where the
# 400 MB of scratch files go (default /tmp; the same file system for all).
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${BENCH_RUNS:-5}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/qvx-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

pack="$build/tools/qvx-pack/qvx-pack"
floor="$build/tests/bench/qvx-install-floor"
picture="$build/package-stage/art/screen.bin"
for need in "$pack" "$floor" "$picture" "$build/qvx-install" "$build/tools/qvx-info/qvx-info"; do
  [ -e "$need" ] || { echo "bench: $need is missing; build first (make all)" >&2; exit 1; }
done

. "$(dirname "$0")/figures.sh"
printf '%-30s %13s   %-24s %6s %-13s %s\n' figure value anchor ratio "(min-max)" goal

# --- 18 files of 20 MB: the installer, tar -xf of the same files, the floor.
size=$((20 * 1048576))
mkdir -p "$work/big/files"
{
  printf 'picture = "screen.bin"\n[release]\nreleaser = "BENCH"\ndate = "05-09-97"\ntime = "22:31"\n'
  for n in $(seq 1 18); do
    head -c $size /dev/urandom >"$work/big/files/FILE$n.BIN"
    printf '[[row]]\nfile = "FILE%s.BIN"\nsource = "files/FILE%s.BIN"\n' "$n" "$n"
  done
} >"$work/big/manifest.toml"
cp "$picture" "$work/big/screen.bin"
"$pack" build "$work/big/manifest.toml" -o "$work/big/installer" >/dev/null 2>&1
(cd "$work/big/files" && tar -cf "$work/big/files.tar" FILE*.BIN)
offset=$(($(stat -c %s "$work/big/installer") - 18 * size))
sizes=$(for n in $(seq 1 18); do printf '%s ' $size; done)

fresh() { rm -rf "$work/run" && mkdir -p "$work/run/DEST" && sync; }
# Each run in a shell of its own, in the scratch directory.
big_install() (
  cd "$work/run" && printf 'C:\\DEST\rkk' | QVX_DRIVE_C="$work/run" "$work/big/installer"
)
big_floor() (
  # shellcheck disable=SC2086 # the sizes are words
  cd "$work/run" && "$floor" "$work/big/installer" "$offset" DEST $sizes
)
fresh && big_install >/dev/null 2>&1 || true
cmp -s "$work/run/DEST/FILE18.BIN" "$work/big/files/FILE18.BIN" || { echo "bench: the large install failed" >&2; exit 1; }
: >"$work/tar.pairs"
: >"$work/floor.pairs"
# The order turns round from run to run, so that neither side always comes
# first after the other's files are gone.
for n in $(seq 1 "$runs"); do
  if [ $((n % 2)) -eq 1 ]; then
    fresh && i=$(seconds big_install)
    fresh && t=$(seconds tar -xf "$work/big/files.tar" -C "$work/run/DEST")
    fresh && f=$(seconds big_floor)
  else
    fresh && f=$(seconds big_floor)
    fresh && t=$(seconds tar -xf "$work/big/files.tar" -C "$work/run/DEST")
    fresh && i=$(seconds big_install)
  fi
  echo "$i $t" >>"$work/tar.pairs"
  echo "$i $f" >>"$work/floor.pairs"
done
stats <"$work/tar.pairs" | line "install 18 x 20 MB" s "<= 1.0" "tar -xf"
stats <"$work/floor.pairs" | line "install 18 x 20 MB" s "(floor)" "floor program"
rm -rf "$work/big" "$work/run"

# --- The sample package: its installer (the viewer it starts included)
# against tar -xf of its files.
(cd "$build/package-stage/files" && tar -cf "$work/sample.tar" .)
sample_install() (
  cd "$work/run" && printf 'C:\\DEST\rkk\033' | QVX_DRIVE_C="$work/run" "$build/qvx-install"
)
fresh && sample_install >/dev/null 2>&1 || true
diff -r -q "$build/package-stage/files" "$work/run/DEST" >/dev/null || { echo "bench: the sample install failed" >&2; exit 1; }
: >"$work/sample.pairs"
for n in $(seq 1 $((runs * 4))); do
  if [ $((n % 2)) -eq 1 ]; then
    fresh && i=$(seconds sample_install)
    fresh && t=$(seconds tar -xf "$work/sample.tar" -C "$work/run/DEST")
  else
    fresh && t=$(seconds tar -xf "$work/sample.tar" -C "$work/run/DEST")
    fresh && i=$(seconds sample_install)
  fi
  echo "$i $t" >>"$work/sample.pairs"
done
stats <"$work/sample.pairs" | line "sample install" s "<= 1.5" "tar -xf"
rm -rf "$work/run"

# --- The installer program's size, stripped as qvx-pack carries it.
bytes=$(stat -c %s "$build/tools/qvx-pack/bare-installer.bin")
echo "$bytes 45000" | stats | line "installer program, stripped" B "<= 1.0" "the goal"

# --- The DOS installer in DOSBox against the DOS floor, and its size.
. "$(dirname "$0")/dos_bench.sh"

# --- qvx-info's End on a text of 100 MB against wc -l of the same file.
mkdir -p "$work/view"
cp "$build/tools/qvx-info/qvx-info" "$work/view/QVX-INFO.EXE"
python3 - "$work/view/BIG.TXT" <<'PY'
import random, sys
random.seed(14)
words = ["alpha", "beta", "gamma", "delta", "install", "package", "directory", "file", "viewer", "the", "a", "of"]
lines, size = [], 0
while size < 100_000_000:
    line = " ".join(random.choice(words) for _ in range(random.randint(1, 14)))
    if random.random() < 0.05:
        line = "\t" + line
    if random.random() < 0.02:
        line = line * 6
    lines.append(line)
    size += len(line) + 2
open(sys.argv[1], "w", newline="").write("\r\n".join(lines) + "\r\n")
PY
last=$(tail -c 200 "$work/view/BIG.TXT" | tr -d '\r' | tail -n 1 | cut -c1-40)
# Enter opens the file, End goes to its end; the input ends there, and so does
# the viewer.
view() (cd "$work/view" && printf '\r\033[F' | QVX_DRIVE_C="$work/view" ./QVX-INFO.EXE)
(cd "$work/view" && printf '\r\033[F' | QVX_DRIVE_C="$work/view" QVX_SCREEN_DUMP="$work/dump" ./QVX-INFO.EXE \
  >/dev/null 2>&1) || true
grep -qF "$last" "$work/dump" || { echo "bench: the viewer did not show the end" >&2; exit 1; }
: >"$work/view.pairs"
for _ in $(seq 1 $((runs * 2))); do
  v=$(seconds view)
  w=$(seconds wc -l "$work/view/BIG.TXT")
  echo "$v $w" >>"$work/view.pairs"
done
stats <"$work/view.pairs" | line "viewer End, 100 MB" s "<= 2.0" "wc -l"
rm -rf "$work/view"

# --- The terminal: bytes per fade step against a rewrite of every cell (the
# picture's first draw), and the processor time of a wait for a key.
fade="$build/tests/screen/qvx-fade-bench"
terminal="$build/tests/terminal/qvx-terminal-bench"
if [ -x "$fade" ]; then
  "$fade" >"$work/fade.txt" 2>&1 || true
  for depth in 24-bit 256 16; do
    drawn=$(awk -v d="$depth" '$1 == d && $2 == "picture" { print $4 }' "$work/fade.txt")
    step=$(awk -v d="$depth" '$1 == d && $2 ~ /^Fade/ { s += $5; n++ } END { if (n) print s / n }' "$work/fade.txt")
    if [ -n "$drawn" ] && [ -n "$step" ]; then
      echo "$step $drawn" | stats | line "fade step, $depth colours" B "" "every cell drawn"
    fi
  done
else
  echo "(the fade figures need libvterm: no qvx-fade-bench was built)"
fi
if [ -x "$terminal" ]; then
  "$terminal" >"$work/terminal.txt" 2>&1 || true
  awk '/^waiting/ { s[$2] = $(NF - 5) + $(NF - 2) }
       END { if ((10 in s) && (0 in s)) printf "%.6f 10\n", s[10] - s[0] }' "$work/terminal.txt" |
    stats | line "CPU waiting 10 s for a key" s "" "the wait"
else
  echo "(the idle figure needs libvterm: no qvx-terminal-bench was built)"
fi
"$(dirname "$0")/terminal_frames.sh" "$build"

# --- Compressed packages: sizes against gzip -9, installs against raw ones.
"$(dirname "$0")/compress_bench.sh" "$build"
