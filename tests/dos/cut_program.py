#!/usr/bin/python3
"""A DOS installer cut short into its own program (an interrupted
download), in DOSBox: DOS loads whatever part of the image the file holds,
so the start-up code must find the file shorter than its header declares
before anything else runs, and stop with 100 and the usual failure line,
having written nothing. Each cut runs in a DOSBox of its own, under a time
limit, so that one that hangs or crashes fails alone.

    cut_program.py BUILD_DIR"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

import dosbox

SKIP = 77
LINE = b"Runtime error 100 at 0101:0001.\r\n"


def image_bytes(program):
    """The length of header and image that the MZ header declares."""
    last, pages = struct.unpack_from("<HH", program, 2)
    return pages * 512 - (512 - last if last else 0)


def run_cut(program, length, work):
    c, d = os.path.join(work, "c"), os.path.join(work, "d")
    os.makedirs(c)
    os.makedirs(d)
    with open(os.path.join(d, "INSTALL.EXE"), "wb") as f:
        f.write(program[:length])
    with open(os.path.join(d, "KEYS.TXT"), "wb") as f:
        f.write(b"C:\\QVX\rkk\x1b")
    commands = ["c:"]
    commands += dosbox.exit_code_lines("D:\\INSTALL.EXE < D:\\KEYS.TXT > D:\\OUT.TXT", "D:\\CODE.TXT")
    dosbox.run({"C": c, "D": d}, commands, work, timeout=30)
    code_file = os.path.join(d, "CODE.TXT")
    if not os.path.exists(code_file):
        raise RuntimeError("DOSBox ended before the batch did (it died?)")
    with open(os.path.join(d, "OUT.TXT"), "rb") as f:
        out = f.read()
    return dosbox.read_exit_code(code_file), out, sorted(os.listdir(c))


def main():
    build = os.path.abspath(sys.argv[1])
    if not dosbox.available():
        print("dosbox is not installed")
        return SKIP
    with open(os.path.join(build, "dos", "INSTALL.EXE"), "rb") as f:
        program = f.read()
    image = image_bytes(program)
    cuts = {
        "cut by 5,700 bytes": image - 5700,
        "cut by 12,000 bytes": image - 12000,
        "cut by one byte": image - 1,
        "cut to 200 bytes of its image": 32 + 200,
    }
    failures = []
    work = tempfile.mkdtemp(prefix="qvx-dos-cut-")
    try:
        for n, (what, length) in enumerate(cuts.items()):
            try:
                code, out, c = run_cut(program, length, os.path.join(work, str(n)))
            except subprocess.TimeoutExpired:
                failures.append(f"{what}: DOSBox still ran after 30 seconds")
                continue
            except (subprocess.CalledProcessError, RuntimeError) as e:
                failures.append(f"{what}: {e}")
                continue
            if code != 100 or out != LINE or c:
                failures.append(f"{what}: exit code {code}, output {out!r}, written on C: {c}")
        # The whole image and no payload: the program runs and finds its
        # payload empty, as before.
        code, out, c = run_cut(program, image, os.path.join(work, "whole"))
        if code != 0 or out != b"":
            failures.append(f"the whole image: exit code {code}, output {out!r}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
