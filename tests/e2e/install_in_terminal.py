#!/usr/bin/python3
"""The whole run of the sample installer as a user sees it: build/qvx-install
in a pseudo-terminal, read by a terminal emulator. It types a destination,
presses the key at the release banner and the one at the end, meets the
information viewer, reads a file in it and leaves it with Esc; then checks
the installed tree byte for byte against the staged package, the exit code
and the terminal handed back as it was found.

    install_in_terminal.py BUILD_DIR [--snapshots DIR]

With --snapshots, the screens of the run are written to DIR as screen dumps
(run-1-destination.txt ...), for the README's pictures. Exits 77 when pyte
is missing, so ctest reports the test as skipped."""
import argparse
import os
import shutil
import sys
import tempfile

from installed_tree import check_installed

try:
    from terminal_session import TerminalSession
except ImportError as error:  # pyte is not installed
    print(f"skipped: {error}")
    sys.exit(77)

DESTINATION = "C:\\QVX"
MARKER = "\u25a0"  # character 254, the square of a stage marker
ACTIVE = 0x0C  # a blinking marker in its visible phase: light red on black
# The text files of DOCS as the viewer lists them, by name.
DOCUMENTS = ["ABOUT.TXT", "DRIVES.TXT", "ERRORS.TXT", "FAQ.TXT", "FILES.TXT", "HISTORY.TXT", "INSTALL.TXT",
             "KEYS.TXT", "MANIFEST.TXT", "PACKAGE.TXT", "SCREEN.TXT", "VIEWER.TXT"]


def lit(session, column, row):
    """An active marker in the visible phase of its blink."""
    return session.row(row)[column - 1] == MARKER and session.attribute(column, row) == ACTIVE


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--snapshots")
    args = parser.parse_args()
    installer = os.path.abspath(os.path.join(args.build, "qvx-install"))
    staged = os.path.abspath(os.path.join(args.build, "package-stage", "files"))

    drive = tempfile.mkdtemp(prefix="qvx-e2e-")
    env = {k: v for k, v in os.environ.items() if not k.startswith("QVX_")}
    env.update(QVX_DRIVE_C=drive, TERM="xterm-256color", COLORTERM="truecolor", LANG="C.UTF-8")
    session = TerminalSession([installer], drive, env)

    def snapshot(name):
        if args.snapshots:
            os.makedirs(args.snapshots, exist_ok=True)
            with open(os.path.join(args.snapshots, name + ".txt"), "w", encoding="utf-8") as out:
                out.write(session.dump())

    try:
        # The picture is in, the header asks for the destination and the
        # "user input" marker blinks.
        session.wait_for("the destination field",
                         lambda s: s.row(7)[37:48] == "destination" and lit(s, 40, 10))
        session.type(DESTINATION.encode())
        # Snapshots are taken with every blinking marker in its visible
        # phase, so that the README's pictures come out the same each run.
        session.wait_for("the typed destination",
                         lambda s: s.row(8)[36:36 + len(DESTINATION)] == DESTINATION and lit(s, 40, 10))
        snapshot("run-1-destination")
        session.type(b"\r")

        session.wait_for("the release banner",
                         lambda s: "hit a key to start unpacking..." in s.row(18) and lit(s, 60, 10))
        assert session.row(14)[46:56] == "releaser: ", session.row(14)
        assert session.row(15)[46:60] == "date: 05-09-97", session.row(15)
        assert session.row(16)[46:57] == "time: 22:31", session.row(16)
        snapshot("run-2-banner")
        session.type(b"k")

        session.wait_for("the end of unpacking",
                         lambda s: "done!  press any key to exit!" in s.row(18) and lit(s, 60, 12))
        assert session.row(8)[67:73] == "[100%]", session.row(8)
        assert session.row(8)[42:67] == "\u2591" * 25, session.row(8)
        assert not os.path.exists(os.path.join(drive, "TEMPINST.QVX")), "the temp archive is still there"
        snapshot("run-3-done")
        session.type(b"k")

        # The viewer lists the documentation of the installed package.
        session.wait_for("the information viewer", lambda s: "QVX-INFO" in s.row(1) and "ABOUT.TXT" in s.text())
        assert "C:\\QVX\\DOCS" in session.row(1), session.row(1)
        assert "12 files" in session.row(1), session.row(1)
        assert session.attribute(5, 1) == 0x4F, hex(session.attribute(5, 1))
        assert session.row(3)[2:11] == "ABOUT.TXT" and session.attribute(3, 3) == 0x4F
        listed = [session.row(r)[2:14].strip() for r in range(3, 15)]
        assert listed == DOCUMENTS, f"listed {listed}"
        snapshot("run-4-viewer")
        session.type(b"\r")
        session.wait_for("ABOUT.TXT being read", lambda s: "ABOUT.TXT" in s.row(1) and s.row(2).startswith("ABOUT QVX"))
        snapshot("run-5-reading")
        session.type(b"\x1b")
        session.wait_for("the list again", lambda s: "files" in s.row(1))
        session.type(b"\x1b")

        code = session.finish()
        assert code == 0, f"exit code {code}"
        assert session.modes_after() == session.modes_before, "the terminal's modes were not handed back"
        assert not session.screen.cursor.hidden, "the cursor was left hidden"
        attrs = session.screen.cursor.attrs
        assert attrs.fg == "default" and attrs.bg == "default", f"colours left set: {attrs}"
        check_installed(os.path.join(drive, "QVX"), staged)
        assert sorted(os.listdir(drive)) == ["QVX"], f"left in the drive: {os.listdir(drive)}"
    finally:
        session.close()
        shutil.rmtree(drive, ignore_errors=True)
    print("installed, viewed and handed back")
    return 0


if __name__ == "__main__":
    sys.exit(main())
