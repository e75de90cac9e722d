#!/usr/bin/python3
"""The DOS sample installer, build/dos/INSTALL.EXE, in DOSBox as a user runs
it: it installs the sample package byte for byte, exits with 0 and prints
nothing, starts its viewer, which lists the installed documents and quits on
Esc, and the prompt is back in the directory it was in.

The installer's screen dump shows the screen as it is at the installer's end,
after the viewer: the same as SNAPSHOT.EXE, a program that only takes the
screen over and dumps it, reads afterwards.

    sample_in_dosbox.py BUILD_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

import dosbox

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from installed_tree import check_installed  # noqa: E402

SKIP = 77


def run(build, work, keys, to_console=False, prepare=None):
    """One install with keys, then the screen as the programs left it. The
    installer's standard output goes to OUT.TXT, or to the console."""
    c, d = os.path.join(work, "c"), os.path.join(work, "d")
    os.makedirs(os.path.join(c, "GAMES"))
    os.makedirs(d)
    if prepare:
        prepare(c)
    shutil.copy(os.path.join(build, "dos", "INSTALL.EXE"), d)
    shutil.copy(os.path.join(build, "dos", "tests", "SNAPSHOT.EXE"), d)
    with open(os.path.join(d, "KEYS.TXT"), "wb") as f:
        f.write(keys)
    commands = ["cls", "c:", "set QVX_SCREEN_DUMP=D:\\INSTALL.BIN"]
    output = "" if to_console else " > D:\\OUT.TXT"
    commands += dosbox.exit_code_lines("D:\\INSTALL.EXE < D:\\KEYS.TXT" + output, "D:\\CODE.TXT")
    commands += ["set QVX_SCREEN_DUMP=D:\\SCREEN.BIN", "D:\\SNAPSHOT.EXE", "set QVX_SCREEN_DUMP=",
                 "cd > D:\\CWD.TXT"]
    dosbox.run({"C": c, "D": d}, commands, work)
    screen, installer_screen = (
        subprocess.run([os.path.join(build, "tests", "dos", "qvx-dos-dump-text"), os.path.join(d, name)],
                       stdout=subprocess.PIPE, check=True).stdout for name in ("SCREEN.BIN", "INSTALL.BIN"))
    assert installer_screen == screen, "the installer's dump is not the screen it left:\n" + installer_screen.decode()
    out = None
    if not to_console:
        with open(os.path.join(d, "OUT.TXT"), "rb") as f:
            out = f.read()
    with open(os.path.join(d, "CWD.TXT"), "rb") as f:
        cwd = f.read().strip()
    return c, dosbox.read_exit_code(os.path.join(d, "CODE.TXT")), out, cwd, screen.decode("utf-8").split("\n")


def main():
    build = os.path.abspath(sys.argv[1])
    if not dosbox.available():
        print("dosbox is not installed")
        return SKIP
    staged = os.path.join(build, "dos", "package-stage", "files")
    work = tempfile.mkdtemp(prefix="qvx-dos-sample-")
    try:
        # Esc ends the viewer: its last screen is the cleared one it leaves.
        c, code, out, cwd, screen = run(build, os.path.join(work, "esc"), b"C:\\GAMES\\QVX\r  \x1b")
        assert code == 0, f"exit code {code}, output {out!r}"
        assert out == b"", f"printed {out!r}"
        check_installed(os.path.join(c, "GAMES", "QVX"), staged)
        assert sorted(os.listdir(c)) == ["GAMES"], f"left on C: {os.listdir(c)}"
        assert cwd == b"C:\\", f"the prompt is in {cwd!r}"
        assert all(line.strip() == "" for line in screen[:25]), "the viewer left more than a cleared screen"
        assert screen[-2] == "cursor 1 1 06 07", f"the viewer left the cursor as {screen[-2]!r}"

        # Without the Esc the input ends while the viewer lists the files: its
        # list stays on the screen, with the ^C of the Ctrl-Break that ended it.
        _, code, out, _, screen = run(build, os.path.join(work, "list"), b"C:\\GAMES\\QVX\r  ")
        assert code == 0 and out == b"", f"exit code {code}, output {out!r}"
        listed = "\n".join(screen[:25])
        assert "C:\\GAMES\\QVX\\DOCS" in listed, listed
        for name in sorted(os.listdir(os.path.join(staged, "DOCS"))):
            if name.endswith(".TXT"):
                assert name in listed, f"the viewer did not list {name}:\n{listed}"
        assert screen[0].startswith("^C"), screen[0]

        # A stop with standard output on the console: DOS writes the failure
        # line into the picture, and the dump shows it with the cursor below.
        def docs_is_a_file(c):
            os.makedirs(os.path.join(c, "GAMES", "QVX"))
            open(os.path.join(c, "GAMES", "QVX", "DOCS"), "w").close()
        _, code, _, _, screen = run(build, os.path.join(work, "stop"), b"C:\\GAMES\\QVX\r ", True, docs_is_a_file)
        assert code == 3, f"exit code {code}"
        line = "Runtime error 003 at 0203:0009."
        at = "".join(screen[:25]).find(line)  # at the cursor, wrapped at column 80
        assert at >= 0, "the failure line is not on the screen:\n" + "\n".join(screen[:25])
        assert screen[-2].startswith(f"cursor 1 {(at + len(line) - 1) // 80 + 2} "), screen[-2]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("the DOS sample installed in DOSBox, started its viewer, and the viewer quit on Esc")
    return 0


if __name__ == "__main__":
    sys.exit(main())
