#!/usr/bin/python3
"""The payload's CRC-32 taken in the DOS copy block, by BLOCKCRC.EXE in
DOSBox: every start and length around a step, the whole block, a CRC
continued over calls, and all again in a block made anew, against the same
bytes' CRC in the program's own memory.

    block_crc.py BUILD_DIR"""
import os
import shutil
import sys
import tempfile

import dosbox

SKIP = 77


def main():
    build = sys.argv[1]
    if not dosbox.available():
        print("dosbox is not installed")
        return SKIP
    with tempfile.TemporaryDirectory() as work:
        d = os.path.join(work, "d")
        os.makedirs(d)
        shutil.copy(os.path.join(build, "dos", "tests", "BLOCKCRC.EXE"), d)
        dosbox.run({"D": d}, dosbox.exit_code_lines("D:\\BLOCKCRC.EXE > D:\\OUT.TXT", "D:\\CODE.TXT"), work)
        code = dosbox.read_exit_code(os.path.join(d, "CODE.TXT"))
        with open(os.path.join(d, "OUT.TXT"), encoding="ascii") as f:
            out = f.read()
    if code != 0:
        print(f"BLOCKCRC.EXE ended with {code}: start, length, CRC in the block, CRC in memory: {out}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
