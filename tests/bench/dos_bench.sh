# The DOS figures, sourced by bench.sh (its $build, $work, $runs, $picture,
# $pack, stats and line): the DOS installer's unpacking in DOSBox against the
# DOS floor program (FLOOR.EXE: the same two copies through one 60 KB buffer),
# and the DOS installer program's size against the DOS program it
# reproduces. DOSBox runs at a fixed cycles setting (BENCH_DOS_CYCLES,
# default 30000, about a 486) and the times are the DOS machine's own, read
# by TIMER.EXE from the BIOS tick count and the timer chip, so a busy host
# does not change them. The unpacking is a run of 18 files of 256 KB less a
# run of 18 files of 1 byte, which has the same fades and key waits. The
# installer takes the payload's CRC-32 on the way and the floor does not, so
# the goal is twice the floor.
dos_build="$build/dos"
if ! command -v dosbox >/dev/null; then
  echo "(the DOS figures need dosbox)"
elif [ ! -e "$dos_build/bench/FLOOR.EXE" ] || [ ! -e "$dos_build/bare/INSTALL.EXE" ]; then
  echo "(the DOS figures need the DOS build in $dos_build)"
else
  dos="$work/dos"
  mkdir -p "$dos/c/DEST" "$dos/d"
  for kind in big small; do
    mkdir -p "$dos/$kind/files"
    {
      printf 'picture = "screen.bin"\n[release]\nreleaser = "BENCH"\ndate = "05-09-97"\ntime = "22:31"\n'
      for n in $(seq 1 18); do
        if [ $kind = big ]; then head -c 262144 /dev/urandom; else printf x; fi >"$dos/$kind/files/FILE$n.BIN"
        printf '[[row]]\nfile = "FILE%s.BIN"\nsource = "files/FILE%s.BIN"\n' "$n" "$n"
      done
    } >"$dos/$kind/manifest.toml"
    cp "$picture" "$dos/$kind/screen.bin"
    "$pack" build "$dos/$kind/manifest.toml" -o "$dos/d/$kind.EXE" --target dos >/dev/null 2>&1
  done
  cp "$dos_build/bench/FLOOR.EXE" "$dos_build/bench/TIMER.EXE" "$dos/d/"
  printf 'C:\\DEST\rkk' >"$dos/d/KEYS.TXT"
  offset=$(($(stat -c %s "$dos/d/big.EXE") - 18 * 262144))
  {
    printf '@echo off\r\nc:\r\n'
    for _ in $(seq 1 "$runs"); do
      printf 'D:\\TIMER.EXE >> D:\\T.TXT\r\nD:\\BIG.EXE < D:\\KEYS.TXT > NUL\r\nD:\\TIMER.EXE >> D:\\T.TXT\r\n'
      printf 'D:\\SMALL.EXE < D:\\KEYS.TXT > NUL\r\nD:\\TIMER.EXE >> D:\\T.TXT\r\n'
      printf 'D:\\FLOOR.EXE D:\\BIG.EXE %s 18 262144\r\nD:\\TIMER.EXE >> D:\\T.TXT\r\n' "$offset"
    done
    printf 'exit\r\n'
  } >"$dos/d/RUN.BAT"
  sed "s/^cycles=.*/cycles=fixed ${BENCH_DOS_CYCLES:-30000}/" "$(dirname "${BASH_SOURCE[0]}")/../dos/dosbox.conf" \
    >"$dos/dosbox.conf"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$dos" timeout 600 dosbox -conf "$dos/dosbox.conf" \
    -c "mount c $dos/c" -c "mount d $dos/d" -c 'd:\RUN.BAT' >"$dos/dosbox.log" 2>&1 || true
  if ! cmp -s "$dos/c/DEST/FILE18.BIN" "$dos/big/files/FILE18.BIN" || [ ! -s "$dos/d/T.TXT" ]; then
    echo "bench: the DOS install in DOSBox failed" >&2
  else
    # Each run is four clock readings: the big install, the small one, the
    # floor. Seconds from the timer chip's periods of 1/1193182 s.
    tr -d '\r' <"$dos/d/T.TXT" | awk '{ t[NR] = $1 } END {
      for (i = 1; i + 3 <= NR; i += 4) {
        big = t[i + 1] - t[i]; small = t[i + 2] - t[i + 1]; floor = t[i + 3] - t[i + 2]
        printf "%.6f %.6f\n", (big - small) / 1193182, floor / 1193182
      } }' | stats | line "DOS unpack 18 x 256 KB" s "<= 2.0" "FLOOR.EXE"
  fi
  rm -rf "$dos"
fi
bytes=$(stat -c %s "$dos_build/bare/INSTALL.EXE")
echo "$bytes 22352" | stats | line "DOS installer program" B "<= 1.0" "the DOS program"
