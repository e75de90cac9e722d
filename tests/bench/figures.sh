# The figures' helpers, sourced by the benchmark scripts: a command's
# seconds, and a row of the table from paired runs.

# seconds COMMAND...: runs it, its output dropped, and prints the seconds it
# took (bash's own clock, no process of its own around it).
seconds() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
# median: the middle one of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# stats: reads "figure anchor" pairs, prints the median figure and anchor and
# the median, lowest and highest of their ratios.
stats() {
  local pairs figure anchor
  pairs=$(cat)
  figure=$(awk '{ print $1 }' <<<"$pairs" | median)
  anchor=$(awk '{ print $2 }' <<<"$pairs" | median)
  awk '{ printf "%.6f\n", $1 / $2 }' <<<"$pairs" | sort -g |
    awk -v f="$figure" -v a="$anchor" '{ r[NR] = $1 } END { print f, a, r[int((NR + 1) / 2)], r[1], r[NR] }'
}
# line NAME UNIT GOAL ANCHOR: one row of the table from what stats printed.
line() {
  local name=$1 unit=$2 goal=$3 anchor=$4 value base ratio low high
  read -r value base ratio low high
  printf '%-30s %11.3f %-2s %-16s %9.3f %-2s %6.3f (%.2f-%.2f)  %s\n' "$name" "$value" "$unit" "$anchor" "$base" \
    "$unit" "$ratio" "$low" "$high" "$goal"
}
