#!/usr/bin/env bash
# Compressed packages: the payload's size against gzip -9 of the same bytes on
# three corpora (the sample package's files, 4 MB of text, 4 MB of programs),
# and a compressed install of 18 files of 20 MB against the raw install of the
# same files, as the median ratio of paired runs with the lowest and highest.
# A benchmark, not a test: it prints and never fails on a figure.
#   tests/bench/compress_bench.sh [BUILD_DIR]
# BENCH_RUNS (default 5) pairs of installs; BENCH_DIR for the 800 MB of
# scratch files (default /tmp).
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${BENCH_RUNS:-5}
work=$(mktemp -d "${BENCH_DIR:-/tmp}/qvx-compress-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/figures.sh"
pack="$build/tools/qvx-pack/qvx-pack"
picture="$build/package-stage/art/screen.bin"

# ratios: "figure anchor" pairs in, "median-figure median-anchor median-ratio
# lowest highest" out.
ratios() {
  sort -g -k3 <(awk '{ printf "%s %s %.6f\n", $1, $2, $1 / $2 }') |
    awk '{ f[NR] = $1; a[NR] = $2; r[NR] = $3 } END { m = int((NR + 1) / 2); print f[m], a[m], r[m], r[1], r[NR] }'
}

# manifest DIR FILE...: the files as the first rows, directory rows after.
manifest() {
  local dir=$1 n=0
  shift
  cp "$picture" "$dir/screen.bin"
  {
    printf 'picture = "screen.bin"\n[release]\nreleaser = "BENCH"\ndate = "05-09-97"\ntime = "22:31"\n'
    for f in "$@"; do
      printf '[[row]]\nfile = "%s"\nsource = "%s"\n' "$(basename "$f")" "$f"
      n=$((n + 1))
    done
    while [ $n -lt 18 ]; do
      printf '[[row]]\ndir = "DOCS"\n'
      n=$((n + 1))
    done
  } >"$dir/manifest.toml"
}
stored() { "$pack" list "$1" | awk '/^payload +[0-9]/ { print $2 }'; }

# --- Size against gzip -9 of the same bytes.
mkdir -p "$work/corpora"
find "$build/package-stage/files" -type f | sort | xargs cat >"$work/corpora/SAMPLE.BIN"
find /usr/include -name '*.h' | sort | xargs cat 2>/dev/null | head -c 4000000 >"$work/corpora/TEXT.BIN" || true
find /usr/bin -type f -size +20k | sort | xargs cat 2>/dev/null | head -c 4000000 >"$work/corpora/PROGRAMS.BIN" || true
for corpus in SAMPLE TEXT PROGRAMS; do
  mkdir -p "$work/$corpus"
  manifest "$work/$corpus" "$work/corpora/$corpus.BIN"
  "$pack" build "$work/$corpus/manifest.toml" -o "$work/$corpus/installer" --compress >/dev/null 2>&1
  echo "$(stored "$work/$corpus/installer") $(gzip -9 -c "$work/corpora/$corpus.BIN" | wc -c)" | ratios |
    line "compressed $(tr '[:upper:]' '[:lower:]' <<<"$corpus")" B "<= 1.0" "gzip -9"
done

# --- Install 18 x 20 MB, compressed against raw: text and programs, the
# corpora one after the other, so that a file compresses as they do.
size=$((20 * 1048576))
mkdir -p "$work/big/files"
cat "$work/corpora/TEXT.BIN" "$work/corpora/PROGRAMS.BIN" >"$work/mix"
for n in $(seq 1 18); do
  while [ "$(stat -c %s "$work/mix")" -lt $((size + n * 4096)) ]; do cat "$work/mix" "$work/mix" >"$work/mix2" && mv "$work/mix2" "$work/mix"; done
  head -c $((size + n * 4096)) "$work/mix" | tail -c $size >"$work/big/files/FILE$n.BIN"
done
rm -f "$work/mix"
manifest "$work/big" "$work"/big/files/FILE{1..18}.BIN
"$pack" build "$work/big/manifest.toml" -o "$work/big/raw" >/dev/null 2>&1
"$pack" build "$work/big/manifest.toml" -o "$work/big/compressed" --compress >/dev/null 2>&1
echo "$(stat -c %s "$work/big/compressed") $(stat -c %s "$work/big/raw")" | ratios |
  line "18 x 20 MB installer" B "" "raw installer"
fresh() { rm -rf "$work/run" && mkdir -p "$work/run/DEST" && sync; }
install() (cd "$work/run" && printf 'C:\\DEST\rkk' | QVX_DRIVE_C="$work/run" "$work/big/$1")
fresh && install compressed >/dev/null 2>&1 || true
cmp -s "$work/run/DEST/FILE18.BIN" "$work/big/files/FILE18.BIN" || { echo "bench: the compressed install failed" >&2; exit 1; }
: >"$work/pairs"
for n in $(seq 1 "$runs"); do
  if [ $((n % 2)) -eq 1 ]; then
    fresh && z=$(seconds install compressed)
    fresh && r=$(seconds install raw)
  else
    fresh && r=$(seconds install raw)
    fresh && z=$(seconds install compressed)
  fi
  echo "$z $r" >>"$work/pairs"
done
ratios <"$work/pairs" | line "compressed install 18 x 20 MB" s "<= 1.3" "raw install"
# --- DOS: the separation of a compressed package against a raw one in DOSBox.
/usr/bin/python3 "$(dirname "$0")/dos_compress_bench.py" "$build"
