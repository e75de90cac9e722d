#!/usr/bin/python3
"""DOS: the separation of a compressed package against that of the same
package stored as it is, in DOSBox at fixed cycles (the same emulated speed
for both). Each installer's stored CRC-32 is changed, so that it copies or
decodes its whole payload and then stops with 154 before the picture. The
times are the DOS machine's own, read by TIMER.EXE before and after each
run, so a busy host does not change them; each pair of runs is one DOSBox
session.

    dos_compress_bench.py BUILD_DIR      (BENCH_RUNS pairs, default 5)

A benchmark: it prints one line and never fails on a figure."""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "dos"))
import dosbox  # noqa: E402

CYCLES = 30000
CRC_AT = 16 + 18 * 89 + 26 + 4000 + 4 + 4  # PayloadCrc in the description block
SIGNATURE = b"QVX-PACKAGE\xb0\xb1\xb2\xdb\x1a"


def package(work, build):
    src = os.path.join(work, "src")
    os.makedirs(src)
    headers = sorted(os.path.join(d, f) for d, _, fs in os.walk("/usr/include") for f in fs if f.endswith(".h"))
    text = b""
    for h in headers:
        with open(h, "rb") as f:
            text += f.read()
        if len(text) >= 1 << 20:
            break
    rows = []
    for n in range(4):
        with open(os.path.join(src, f"F{n}.TXT"), "wb") as f:
            f.write(text[n << 18:(n + 1) << 18])
        rows.append(f'file = "F{n}.TXT"\nsource = "src/F{n}.TXT"')
    shutil.copy(os.path.join(build, "dos", "tests", "STANDIN.EXE"), os.path.join(src, "QVX-INFO.EXE"))
    rows += ['dir = "DOCS"', 'file = "QVX-INFO.EXE"\nsource = "src/QVX-INFO.EXE"'] + ['dir = "DOCS"'] * 12
    shutil.copy(os.path.join(build, "package-stage", "art", "screen.bin"), os.path.join(work, "screen.bin"))
    manifest = os.path.join(work, "manifest.toml")
    with open(manifest, "w") as f:
        f.write('picture = "screen.bin"\n[release]\nreleaser = "BENCH"\ndate = "05-09-97"\ntime = "22:31"\n')
        for r in rows:
            f.write("[[row]]\n" + r + "\n")
    return manifest


def installer(build, manifest, output, compress):
    pack = os.path.join(build, "tools", "qvx-pack", "qvx-pack")
    subprocess.run([pack, "build", manifest, "-o", output, "--target", "dos"] + (["--compress"] if compress else []),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(output, "r+b") as f:
        data = f.read()
        at = data.index(SIGNATURE) + CRC_AT
        f.seek(at)
        f.write(bytes([data[at] ^ 1]))


TIMER_HZ = 1193182  # TIMER.EXE counts the timer chip's periods


def pair(work, build, first, second):
    """The DOS machine's seconds of each installer's run, in one session."""
    c = os.path.join(work, "c")
    shutil.rmtree(c, ignore_errors=True)
    os.makedirs(c)
    for name in (first, second):
        shutil.copy(os.path.join(work, name), os.path.join(c, name))
    shutil.copy(os.path.join(build, "dos", "bench", "TIMER.EXE"), os.path.join(c, "TIMER.EXE"))
    commands = ["c:", "TIMER.EXE >> T.TXT"]
    for name in (first, second):
        commands += [f"{name} > {name[:-4]}.OUT", "TIMER.EXE >> T.TXT"]
    dosbox.run({"C": c}, commands, work, timeout=600)
    for name in (first, second):
        with open(os.path.join(c, f"{name[:-4]}.OUT"), "rb") as f:
            if not f.read().startswith(b"Runtime error 154"):
                raise SystemExit(f"dos bench: {name} did not copy its whole payload")
    with open(os.path.join(c, "T.TXT")) as f:
        t = [int(line) for line in f.read().split()]
    return {first: (t[1] - t[0]) / TIMER_HZ, second: (t[2] - t[1]) / TIMER_HZ}


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(os.environ.get("BENCH_RUNS", "5"))
    if not dosbox.available():
        print("(DOS: dosbox is not installed)")
        return 0
    work = tempfile.mkdtemp(prefix="qvx-dos-bench-")
    try:
        with open(dosbox.CONFIG) as f:
            conf = re.sub(r"(?m)^cycles=.*$", f"cycles=fixed {CYCLES}", f.read())
        dosbox.CONFIG = os.path.join(work, "dosbox.conf")
        with open(dosbox.CONFIG, "w") as f:
            f.write(conf)
        manifest = package(work, build)
        installer(build, manifest, os.path.join(work, "RAW.EXE"), False)
        installer(build, manifest, os.path.join(work, "Z.EXE"), True)
        pairs = []
        for n in range(runs):
            order = ["RAW.EXE", "Z.EXE"] if n % 2 == 0 else ["Z.EXE", "RAW.EXE"]
            t = pair(work, build, *order)
            pairs.append((t["Z.EXE"], t["RAW.EXE"]))
        ratios = sorted(z / r for z, r in pairs)
        z = statistics.median(p[0] for p in pairs)
        r = statistics.median(p[1] for p in pairs)
        print(f"{'DOS separation, 1 MB text':30} {z:11.3f} s  {'raw, same cycles':16} {r:9.3f} s  "
              f"{statistics.median(ratios):6.3f} ({ratios[0]:.2f}-{ratios[-1]:.2f})  <= 2.0 ({CYCLES} cycles)")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
