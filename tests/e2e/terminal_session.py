"""A program run in a pseudo-terminal and read by a terminal emulator (pyte),
for end-to-end tests that look at what a user sees: the cells of the screen
with their glyphs and colours, the cursor, and the terminal's modes after the
program has handed it back."""
import fcntl
import os
import select
import struct
import subprocess
import termios
import time

import pyte

# The 16 text colours of the standard VGA palette as 8-bit RGB, to read the
# colour index back from the 24-bit colours that the terminal is sent.
TEXT_COLOURS = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
NAMED_COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]


def colour_index(colour, default):
    """The text colour nearest to a pyte colour: a hex RGB or a name."""
    if colour == "default":
        return default
    if colour in NAMED_COLOURS:
        return NAMED_COLOURS.index(colour)
    if len(colour) == 6:
        rgb = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
        return min(range(16), key=lambda i: sum((a - b) ** 2 for a, b in zip(rgb, TEXT_COLOURS[i])))
    raise ValueError(f"colour {colour!r}")


class TerminalSession:
    def __init__(self, argv, cwd, env, columns=80, rows=25):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.modes_before = termios.tcgetattr(self.slave)
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.output = bytearray()

        def controlling_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=self.slave, stdout=self.slave,
                                        stderr=self.slave, start_new_session=True,
                                        preexec_fn=controlling_terminal)

    def pump(self, seconds):
        """Feeds what the program writes within the time to the emulator."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                data = os.read(self.master, 65536)
            except OSError:
                return
            if not data:
                return
            self.output += data
            self.stream.feed(data)

    def wait_for(self, what, condition, timeout=20.0):
        """Reads until condition(self) holds; fails naming what was awaited."""
        end = time.monotonic() + timeout
        while not condition(self):
            if time.monotonic() > end:
                raise AssertionError(f"timed out waiting for {what}; the screen shows:\n" + self.text())
            self.pump(0.05)

    def type(self, data):
        os.write(self.master, data)

    def row(self, row):
        """The text of a row, 1-based."""
        line = self.screen.buffer[row - 1]
        return "".join(line[c].data for c in range(self.screen.columns))

    def text(self):
        return "\n".join(self.row(r) for r in range(1, self.screen.lines + 1))

    def attribute(self, column, row):
        """The text attribute that the cell's colours show, 1-based."""
        cell = self.screen.buffer[row - 1][column - 1]
        return colour_index(cell.bg, 0) << 4 | colour_index(cell.fg, 7)

    def dump(self):
        """The screen in the screen-dump format: glyph rows, attribute rows
        in hex, the cursor line (its shape is not known to the emulator)."""
        lines = [self.row(r) for r in range(1, self.screen.lines + 1)]
        for r in range(1, self.screen.lines + 1):
            lines.append("".join(f"{self.attribute(c, r):02X}" for c in range(1, self.screen.columns + 1)))
        lines.append(f"cursor {self.screen.cursor.x + 1} {self.screen.cursor.y + 1} 00 00")
        return "\n".join(lines) + "\n"

    def finish(self, timeout=20.0):
        """Waits for the end, reads the rest; returns the exit code."""
        end = time.monotonic() + timeout
        while self.process.poll() is None:
            if time.monotonic() > end:
                self.process.kill()
                raise AssertionError("the program did not end; the screen shows:\n" + self.text())
            self.pump(0.05)
        self.pump(0.2)
        return self.process.returncode

    def modes_after(self):
        return termios.tcgetattr(self.slave)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)
        os.close(self.slave)
