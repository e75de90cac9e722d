#!/usr/bin/python3
"""The sample installer's screen at each of its three waits, cell by cell, as
a user sees it: keys are piped in and end at the wait, so the installer
stops there with Ctrl-Break (255), and QVX_SCREEN_DUMP gives the screen it
left. At the destination field, at the release banner and at the final key:
the stage markers' states, the header, the field or the progress row, the
banner's or the message window's lines, their colours and the cursor's shape.

    stage_screens.py BUILD_DIR"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

PENDING, ACTIVE, DONE = 0x04, 0x8C, 0x0C
MARKERS = {"user input": (40, 10), "validation": (60, 10), "path creation": (40, 11),
           "unpacking files": (60, 11), "erasing temp": (40, 12), "done!": (60, 12)}
HIDDEN, UNDERLINE = (0x20, 0x00), (0x06, 0x07)


class Screen:
    """A screen dump: 25 rows of glyphs, 25 rows of attributes, the cursor."""

    def __init__(self, text):
        lines = text.split("\n")
        self.rows = lines[:25]
        self.attributes = [bytes.fromhex(line) for line in lines[25:50]]
        _, column, row, start, end = lines[50].split()
        self.cursor = (int(column), int(row))
        self.shape = (int(start, 16), int(end, 16))

    def text(self, column, row, length):
        return self.rows[row - 1][column - 1:column - 1 + length]

    def attribute(self, column, row):
        return self.attributes[row - 1][column - 1]

    def span(self, column, row, length):
        return set(self.attributes[row - 1][column - 1:column - 1 + length])


def last_entry_lines(manifest):
    """The message window's lines of the last three rows: a file row's name
    behind its directory, a directory row's name and a backslash."""
    lines, directory = [], ""
    for kind, name in re.findall(r'^(file|dir) = "([^"]*)"', open(manifest).read(), re.M):
        if kind == "dir":
            directory = name + "\\"
            lines.append(name + "\\")
        else:
            lines.append(directory + name)
    return lines[-3:]


def run(build, keys):
    drive = tempfile.mkdtemp(prefix="qvx-e2e-stages-")
    dump = os.path.join(drive, "..", os.path.basename(drive) + ".screen")
    env = {k: v for k, v in os.environ.items() if not k.startswith("QVX_")}
    env.update(QVX_DRIVE_C=drive, QVX_SCREEN_DUMP=dump)
    try:
        done = subprocess.run([os.path.join(build, "qvx-install")], input=keys, cwd=drive, env=env,
                              stdout=subprocess.PIPE, timeout=60)
        with open(dump, encoding="utf-8") as f:
            return done.returncode, done.stdout, Screen(f.read())
    finally:
        shutil.rmtree(drive, ignore_errors=True)
        if os.path.exists(dump):
            os.remove(dump)


def markers(screen, states, written_over=()):
    """Each marker in its state; its label beside it in magenta all along
    (but for one that the break's ^C was written over)."""
    problems = []
    for label, (column, row) in MARKERS.items():
        if screen.text(column, row, 1) != "■" or screen.attribute(column, row) != states[label]:
            problems.append(f"marker {label!r}: {screen.text(column, row, 1)!r} in "
                            f"{screen.attribute(column, row):02X}, not in {states[label]:02X}")
        if label in written_over:
            continue
        if screen.text(column + 2, row, len(label)) != label or screen.span(column + 2, row, len(label)) != {5}:
            problems.append(f"label {label!r} is not there in magenta")
    return problems


def expect(problems, what, found, wanted):
    if found != wanted:
        problems.append(f"{what}: {found!r}, not {wanted!r}")


def at_field(screen):
    """Two characters typed: white on red, the rest of the 43 cells light
    shade in grey on red; the underline cursor is never put back."""
    p = markers(screen, dict.fromkeys(MARKERS, PENDING) | {"user input": ACTIVE})
    expect(p, "header", (screen.text(38, 7, 11), screen.span(38, 7, 11)), ("destination", {0x0F}))
    expect(p, "typed text", (screen.text(37, 8, 2), screen.span(37, 8, 2)), ("ab", {0x4F}))
    # The break's ^C stands behind the typed text; the fill follows to column 79.
    expect(p, "empty cells", (screen.text(41, 8, 39), screen.span(41, 8, 39)), ("░" * 39, {0x47}))
    expect(p, "column 80 of the field's row", screen.attribute(80, 8), 0x0F)
    expect(p, "cursor shape", screen.shape, UNDERLINE)
    return p


def at_banner(screen):
    p = markers(screen, dict.fromkeys(MARKERS, PENDING) | {"user input": DONE, "validation": ACTIVE})
    expect(p, "header", screen.text(38, 7, 11), "destination")
    expect(p, "accepted field", (screen.text(37, 8, 4), screen.span(37, 8, 4)), ("DEST", {0x4F}))
    for row, line in ((14, "releaser: QVX TEAM"), (15, "date: 05-09-97"), (16, "time: 22:31"),
                      (18, "hit a key to start unpacking...")):
        expect(p, f"row {row}", (screen.text(47, row, len(line)), screen.span(47, row, len(line))), (line, {0x07}))
    expect(p, "row 17", screen.text(46, 17, 35), " " * 35)
    expect(p, "cursor shape", screen.shape, HIDDEN)
    return p


def at_final_key(screen, entries):
    p = markers(screen, dict.fromkeys(MARKERS, DONE) | {"done!": ACTIVE}, written_over=["done!"])
    # The break's ^C goes where the cursor was left, right of the last marker
    # drawn, in that marker's colours.
    expect(p, "the break's ^C", (screen.text(61, 12, 2), screen.span(61, 12, 2)), ("^C", {ACTIVE}))
    expect(p, "header", (screen.text(38, 7, 14), screen.span(38, 7, 14)), ("progress      ", {0x0F}))
    expect(p, "blanked field", (screen.text(37, 8, 6), screen.span(37, 8, 6)), (" " * 6, {0x0F}))
    expect(p, "bar", (screen.text(43, 8, 25), screen.span(43, 8, 25)), ("░" * 25, {0x40}))
    expect(p, "percentage", screen.text(68, 8, 6), "[100%]")
    expect(p, "frame colours", [screen.attribute(c, 8) for c in (68, 72, 73)], [0x04] * 3)
    expect(p, "percentage colour", screen.span(69, 8, 3), {0x0C})
    window = entries + ["", "done!  press any key to exit! "]
    for k, line in enumerate(window):
        expect(p, f"window row {14 + k}", (screen.text(47, 14 + k, 32), screen.span(47, 14 + k, 32)),
               (line.ljust(32)[:32], {0x0F}))
    expect(p, "cursor shape", screen.shape, HIDDEN)
    return p


def main():
    build = os.path.abspath(sys.argv[1])
    entries = last_entry_lines(os.path.join(build, "package-stage", "manifest.toml"))
    cases = [("the destination field", b"ab", at_field),
             ("the release banner", b"DEST\r", at_banner),
             ("the final key", b"DEST\rk", lambda s: at_final_key(s, entries))]
    failed = False
    for name, keys, check in cases:
        code, out, screen = run(build, keys)
        problems = check(screen)
        if code != 255:
            problems.append(f"exit code {code}, not 255 (Ctrl-Break at the end of the input)")
        if out:
            problems.append(f"standard output {out!r}")
        if problems:
            failed = True
            print(f"FAIL at {name}:\n  " + "\n  ".join(problems))
        else:
            print(f"the screen at {name} is as it should be")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
