#!/usr/bin/env bash
# The terminal host's bytes: the sample installer's whole run in 24-bit
# colour through a pseudo-terminal (start, field, banner, unpacking, the
# viewer, the end) against its goal of 400 KB, and one step of a fade of the
# sample picture against a draw of every cell. Each figure is the median of
# BENCH_RUNS runs (default 5), with the lowest and highest ratio.
#   tests/bench/terminal_frames.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${BENCH_RUNS:-5}
terminal="$build/tests/terminal/qvx-terminal-bench"
fade="$build/tests/screen/qvx-fade-bench"
if [ ! -x "$terminal" ] || [ ! -x "$fade" ]; then
  echo "(the terminal's byte figures need libvterm: no qvx-terminal-bench or qvx-fade-bench was built)"
  exit 0
fi
# median: the middle one of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# ratios: reads "figure anchor" pairs, prints the median figure, the anchor
# and the median, lowest and highest ratio.
ratios() {
  local pairs
  pairs=$(cat)
  echo "$(awk '{ print $1 }' <<<"$pairs" | median) $(awk '{ print $2 }' <<<"$pairs" | median)" \
    "$(awk '{ printf "%.6f\n", $1 / $2 }' <<<"$pairs" | sort -g |
      awk '{ r[NR] = $1 } END { print r[int((NR + 1) / 2)], r[1], r[NR] }')"
}
line() {
  local name=$1 goal=$2 anchor=$3 value base ratio low high
  read -r value base ratio low high
  printf '%-30s %11.0f B  %-16s %9.0f B  %6.3f (%.2f-%.2f)  %s\n' "$name" "$value" "$anchor" "$base" "$ratio" \
    "$low" "$high" "$goal"
}
for _ in $(seq 1 "$runs"); do
  "$terminal" frames | awk '/^whole run/ { for (i = 1; i <= NF; ++i) if ($(i + 1) == "bytes,") print $i, 409600 }'
done | ratios | line "terminal, whole 24-bit run" "<= 400 KB" "400 KB"
for _ in $(seq 1 "$runs"); do
  "$fade" | awk '$1 == "24-bit" && $2 == "picture" { drawn = $4 }
                 $1 == "24-bit" && $2 ~ /^Fade/ { s += $5; n++ }
                 END { if (n) print s / n, drawn }'
done | ratios | line "terminal, 24-bit fade step" "" "every cell drawn"
