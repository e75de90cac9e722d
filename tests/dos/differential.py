#!/usr/bin/python3
"""One row of the differential table: the same package and the same keys, run
by the Linux build headless and by the DOS build in DOSBox, must give the
same final screen (all 4000 bytes and the cursor), the same installed tree,
the same standard output and the same exit code.

    differential.py BUILD_DIR ROW      (differential.py --rows lists them)

Where DOSBox is known to differ from DOS, the row says so and what DOSBox
gives instead; everything else must still agree."""
import os
import shutil
import subprocess
import sys
import tempfile

import dosbox

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from installed_tree import tree  # noqa: E402

SKIP = 77


class Row:
    def __init__(self, keys, code, prepare=None, message=None, dosbox_code=None, dosbox_message=None, disk=None,
                 cut=0, damage=0, compress=False, empty=False, note="", start="START", viewer=True, ends_apart=False,
                 text_mode=None, real_viewer=False, fat=False, drive_e=None, dos_names=None,
                 dos_texts=None):
        self.keys = keys          # bytes typed, through standard input
        self.code = code          # the exit code DOS and the Linux build give
        self.prepare = prepare    # makes the drive's state before the run
        self.message = message    # the failure line, without CR LF
        self.dosbox_code = dosbox_code  # what DOSBox gives where it differs from DOS
        self.dosbox_message = dosbox_message
        self.disk = disk          # the size of a drive that fills up
        self.cut = cut            # bytes cut off the installer's end
        self.damage = damage      # the byte this far before the end is changed
        self.compress = compress  # the payload compressed, decoded by the installer
        self.empty = empty        # every file of the package empty: no payload
        self.note = note
        self.start = start        # the starting directory, below the root of C:
        self.viewer = viewer      # whether the viewer's path fits a program start
        self.ends_apart = ends_apart  # DOS stops where the Linux build goes on: only codes and output compared
        self.text_mode = text_mode  # the text mode DOS is in before the start (TEXTMODE.EXE's word)
        # Each platform's own viewer in place of the stand-in: on DOS the
        # dump shows the screen the viewer left, on Linux the installer's.
        self.real_viewer = real_viewer
        self.fat = fat            # DOS's C: is a FAT floppy image made from the prepared drive, not a folder
        self.drive_e = drive_e    # a drive E: on both platforms, empty; on DOS a "folder" or a "fat" image
        # The names DOS makes of the Linux build's long ones ({"LONGNAME1": "LONGNAME"}), and the texts
        # of the screen that show them ({"Linux text": "DOS text"}, of one length): the platforms differ
        # there on purpose.
        self.dos_names = dos_names or {}
        self.dos_texts = dos_texts or {}


def read_only_readme(c):
    os.makedirs(os.path.join(c, "DEST"))
    path = os.path.join(c, "DEST", "README.TXT")
    with open(path, "w") as f:
        f.write("keep\r\n")
    os.chmod(path, 0o444)


def file_named_data(c):
    os.makedirs(os.path.join(c, "DEST"))
    with open(os.path.join(c, "DEST", "DATA"), "w") as f:
        f.write("a file\r\n")


def plain_file(c):
    with open(os.path.join(c, "PLAIN.TXT"), "w") as f:
        f.write("text\r\n")


def converted_name_taken(c):
    os.makedirs(os.path.join(c, "DEST"))
    with open(os.path.join(c, "DEST", "ALL.BIC"), "w") as f:
        f.write("taken\r\n")


def existing_destination(c):
    os.makedirs(os.path.join(c, "DEST"))


def deep_path(total, prefix):
    """A DOS path of exactly total characters that goes on from prefix (which
    ends in a backslash) with names of up to eight letters, each name one
    letter further on in the alphabet than the last name of prefix."""
    last = prefix.rstrip("\\").split("\\")[-1]
    letter = ord(last[0]) + 1 if ":" not in last else ord("A")
    names, left = [], total - len(prefix) + 1  # each name costs its backslash
    while left > 0:
        size = min(8, left - 1)
        if left - (size + 1) == 1:  # a name of no letters cannot follow
            size -= 1
        names.append(chr(letter) * size)
        letter += 1
        left -= size + 1
    path = prefix + "\\".join(names)
    assert len(path) == total, (total, path)
    return path


def below_root(path):
    """The host path below the drive of a DOS path such as C:\\A\\B."""
    return os.path.join(*path[3:].split("\\"))


def makes_parent_of(destination):
    """The destination's parent directories, so that the destination itself is
    the one level the installer makes."""
    def prepare(c):
        os.makedirs(os.path.join(c, os.path.dirname(below_root(destination))), exist_ok=True)
    return prepare


# Deep directories. The current directory goes as deep as the installed DOCS
# and DATA directories, the destination plus five characters; DOS answers
# function 47h with at most 63 characters below the root, DOSBox with up to 71.
# DOSBox names a file of at most 79 characters below the root (TEMPINST.QVX,
# DOCS\\QVX-INFO.EXE, DATA\\D10.DAT) and fails a longer name with path not
# found, where the Linux build goes on to 127; a viewer path longer than 79
# characters names no program on either platform.
DEEP_START = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD"
DOSBOX_NAME_MAX = 79
PROGRAM_PATH_MAX = 79
VIEWER_BELOW = len("\\DOCS\\QVX-INFO.EXE")


def beyond_dosbox_names(row, what, below, site):
    """A row whose longest file name is too long for DOSBox: DOSBox stops
    there with 3 while the Linux build installs."""
    if below > DOSBOX_NAME_MAX:
        row.dosbox_code, row.dosbox_message = 3, f"Runtime error 003 at {site}."
        row.ends_apart = True
        row.note = (f"DOSBox names a file of at most {DOSBOX_NAME_MAX} characters below the root: {what}, {below} "
                    f"of them, cannot be made (3), while the Linux build installs")
    return row


def deep_destination_row(docs, keys=b"k", code=255):
    destination = deep_path(docs - len("\\DOCS"), DEEP_START + "\\")
    typed = destination[len(DEEP_START) + 1:].encode()
    row = Row(typed + b"\r" + keys, code, makes_parent_of(destination), start=DEEP_START[3:],
              viewer=len(destination) + VIEWER_BELOW <= PROGRAM_PATH_MAX)
    return beyond_dosbox_names(row, "DOCS\\QVX-INFO.EXE", len(destination) - 3 + VIEWER_BELOW, "0203:0003")


def deep_start_row(length):
    start = deep_path(length, "C:\\")
    row = Row(b"C:\\DEST\rk", 255, start=start[3:])
    return beyond_dosbox_names(row, "the temp archive", length - 3 + len("\\TEMPINST.QVX"), "0201:0004")


# Up, Down, Left, Right, Home, End, Insert, Delete, PgUp, PgDn, F1, F5, F10, F12.
EXTENDED_KEYS = [b"\x1b[A", b"\x1b[B", b"\x1b[D", b"\x1b[C", b"\x1b[H", b"\x1b[F", b"\x1b[2~", b"\x1b[3~",
                 b"\x1b[5~", b"\x1b[6~", b"\x1bOP", b"\x1b[15~", b"\x1b[21~", b"\x1b[24~"]
# Each of them right before a character, so that a scan code left waiting, or
# one lost, would take that character's place: C:\\DEST, with an X typed and
# erased behind the last ten.
FIELD_WITH_EXTENDED_KEYS = b"C:\\" + b"".join(k + c for k, c in zip(EXTENDED_KEYS, [b"D", b"E", b"S", b"T"])) + \
    b"".join(k + b"X\b" for k in EXTENDED_KEYS[4:])


ROWS = {
    "normal": Row(b"C:\\DEST\rkk\x1b", 0),
    "existing_destination": Row(b"c:\\dest\\\rkk\x1b", 0, existing_destination),
    # C:\NO is missing, so C:\NO\DEST cannot be made: the field comes back
    # with the expanded path, and seven backspaces leave C:\ to type on.
    "refused_then_edited": Row(b"C:\\NO\\DEST\r" + b"\b" * 7 + b"DEST\rkk", 0),
    "break_in_field": Row(b"C:\\DE\x03", 255),
    "break_at_banner": Row(b"C:\\DEST\r\x03", 255),
    "break_at_last_key": Row(b"C:\\DEST\rk\x03", 255),
    "input_ends_in_field": Row(b"C:\\DE", 255),
    "input_ends_at_last_key": Row(b"C:\\DEST\rk", 255),
    "read_only_file": Row(b"C:\\DEST\rk", 5, read_only_readme, "Runtime error 005 at 0203:0003.", dosbox_code=2,
                          note="DOSBox keeps no read-only attribute on a mounted folder and reports a file "
                               "the host will not let it create as not found (2); DOS refuses with 5"),
    "missing_directory": Row(b"C:\\DEST\rk", 3, file_named_data, "Runtime error 003 at 0203:0009."),
    "destination_is_a_file": Row(b"C:\\PLAIN.TXT\rk", 3, plain_file, "Runtime error 003 at 0203:0002."),
    "converted_name_taken": Row(b"C:\\DEST\rk", 5, converted_name_taken, "Runtime error 005 at 0204:0008."),
    # The drive holds less than the payload, so the copy into the temp
    # archive fills it, on a real file system for both platforms.
    "full_disk": Row(b"C:\\DEST\rkk", 101, message="Runtime error 101 at 0201:0007.", disk="40k",
                     note="DOSBox writes through the host's buffered files and reports a full disk only when a "
                          "write overflows the buffer; the copy's writes of 60 KB always do, so it reports the "
                          "short write as DOS does"),
    # Extended keys reach the program as code 0 and a scan code. In the field
    # they change nothing, and their scan code is not left waiting; at a wait
    # for any key the code 0 ends it and the scan code ends the next one.
    "extended_keys_in_field": Row(FIELD_WITH_EXTENDED_KEYS + b"\rk", 255),
    "extended_keys_after_backspace": Row(b"C:\\DEX\x1b[D\b\x1b[3~ST\rk", 255),
    "extended_key_at_banner": Row(b"C:\\DEST\r\x1b[A", 0),
    "extended_key_at_last_key": Row(b"C:\\DEST\rk\x1b[24~", 0),
    # A destination name longer than 8.3: DOS cuts it to its first eight
    # characters, the Linux build makes the long name.
    # The message window names a file by its path below the destination as
    # typed, which on DOS is no longer the start of the current directory.
    "long_name": Row(b"C:\\ABCDEFGHIJKLM\rk", 255, dos_names={"ABCDEFGHIJKLM": "ABCDEFGH"},
                     dos_texts={f"DATA\\D{n}.DAT" + " " * 12: f"C:\\ABCDEFGH\\DATA\\D{n}.DAT" for n in (10, 11, 12)},
                     note="DOS cuts C:\\ABCDEFGHIJKLM to C:\\ABCDEFGH and its message window shows the full path "
                          "of what it unpacks; the Linux build keeps the long name"),
    # Each platform's viewer: Esc ends it on a cleared screen.
    "real_viewer": Row(b"C:\\DEST\rkk\x1b", 0, real_viewer=True,
                       note="the DOS dump shows the screen the viewer left, the Linux build's the installer's own"),
    # DOSBox's own FAT driver on floppy images, where DOS's file system
    # behaviour matters: DOS's own codes, which a folder mount cannot give.
    "fat_normal": Row(b"C:\\DEST\rkk\x1b", 0, fat=True),
    "fat_read_only_file": Row(b"C:\\DEST\rk", 5, read_only_readme, "Runtime error 005 at 0203:0003.", fat=True),
    "fat_missing_directory": Row(b"C:\\DEST\rk", 3, file_named_data, "Runtime error 003 at 0203:0009.", fat=True),
    "fat_full_disk": Row(b"C:\\DEST\rkk", 101, message="Runtime error 101 at 0201:0007.", disk="40k", fat=True),
    # The temp archive fits, the files do not: the disk fills up while
    # unpacking, at a byte of its own on each file system.
    "fat_full_disk_unpacking": Row(b"C:\\DEST\rkk", 101, message="Runtime error 101 at 0203:0005.", disk="140k",
                                   fat=True, ends_apart=True, dosbox_code=101,
                                   dosbox_message="Runtime error 101 at 0203:0005.",
                                   note="a FAT floppy and a tmpfs fill up at other bytes"),
    # The destination on another drive than the starting one.
    "other_drive_fat": Row(b"E:\\DEST\rk", 255, drive_e="fat"),
    "other_drive_folder": Row(b"E:\\DEST\rk", 255, drive_e="folder"),
    # The drive's root, typed, loses its backslash and is refused: the field
    # comes back with C:, and the rest of the path is typed behind it.
    "root_refused": Row(b"C:\\\r\\DEST\rkk\x1b", 0),
    # Relative, in lower case, with .. and . and a trailing backslash.
    "dots_in_destination": Row(b"..\\dest\\.\\\rkk\x1b", 0),
    # Backspace at the first position, arrows and a function key change
    # nothing; an arrow at the banner leaves its second code for the final wait.
    "keys_that_do_nothing": Row(b"\b\x1b[A\x1bOPC:\\DEST\x1b[D\r\x1b[B\x1b", 0),
    # The search takes * and ? as patterns: DE* finds DEST and is accepted, and
    # the change into it fails.
    "pattern_destination": Row(b"C:\\DE*\rk", 3, existing_destination, "Runtime error 003 at 0203:0002."),
    # An installer without a payload ends at once, quietly, before the picture.
    "empty_payload": Row(b"C:\\DEST\rkk", 0, empty=True),
    # A payload shorter than the table's files stops before any file is made.
    "truncated_installer": Row(b"C:\\DEST\rkk\x1b", 100, cut=1000, message="Runtime error 100 at 0202:0006."),
    # One changed byte of the payload: the copy's CRC-32 differs, and nothing
    # is installed.
    "damaged_payload": Row(b"C:\\DEST\rkk\x1b", 154, damage=500, message="Runtime error 154 at 0201:000B."),
    # A compressed package installs the same tree; cut, it ends early (100),
    # and with a changed byte its stream or its checksum tells (154).
    "compressed": Row(b"C:\\DEST\rkk\x1b", 0, compress=True),
    "compressed_cut": Row(b"C:\\DEST\rkk\x1b", 100, compress=True, cut=1000,
                          message="Runtime error 100 at 0205:0003."),
    "compressed_damaged": Row(b"C:\\DEST\rkk\x1b", 154, compress=True, damage=3000),
}
# Started in another text mode, the DOS program switches to 80x25 colour
# first, which clears the screen as the cls before it did.
for _mode in ("50", "43", "40"):
    ROWS[f"text_mode_{_mode}"] = Row(b"C:\\DEST\rk", 255, text_mode=_mode)
# The start-up line on an empty payload is all the screen shows.
ROWS["text_mode_50_empty_payload"] = Row(b"", 0, empty=True, text_mode="50")
# Started from a deep directory, installed deep below it: the current
# directory (DOS function 47h) as long as DOS and DOSBox give it.
for _docs in (62, 66, 67, 68, 69, 70, 80):
    ROWS[f"deep_destination_{_docs}"] = deep_destination_row(_docs)
# To the end: the viewer's path is too long to start.
ROWS["deep_destination_68_viewer"] = deep_destination_row(68, b"kk", 0)
for _length in (62, 66, 67, 68, 69, 70, 74):
    ROWS[f"deep_start_{_length}"] = deep_start_row(_length)


def make_package(work, stand_in, picture, empty, pkg="pkg"):
    """Files before and after directory rows, an empty file, a widened file,
    every byte value, and a viewer that is a DOS program (the Linux build
    cannot start it, and does not say so)."""
    pkg = os.path.join(work, pkg)
    src = os.path.join(pkg, "src")
    os.makedirs(src)
    shutil.copy(picture, os.path.join(pkg, "screen.bin"))
    shutil.copy(stand_in, os.path.join(src, "QVX-INFO.EXE"))
    viewer = "QVX-INFO.EXE"
    if empty:  # without a viewer of its own, since a DOS viewer is no empty file
        viewer = "VIEWER.EXE"
        open(os.path.join(src, viewer), "wb").close()
    # A payload of a length that is no multiple of 4, so the checksum has
    # bytes after its last whole step.
    files = {"README.TXT": b"a readme.\r\n", "EMPTY.TXT": b"", "ALL.BIN": bytes(range(256)) * 9 + b"\x1a\r\n"}
    for n in range(1, 13):
        files[f"D{n}.DAT"] = bytes((n * 37 + i * 11) % 256 for i in range(n * 1000 + 7))
    for name, data in files.items():
        with open(os.path.join(src, name), "wb") as f:
            f.write(b"" if empty else data)
    rows = ['file = "README.TXT"\nsource = "src/README.TXT"', 'file = "ALL.BI_"\nsource = "src/ALL.BIN"\nwiden = true',
            'file = "EMPTY.TXT"\nsource = "src/EMPTY.TXT"', 'dir = "DOCS"',
            f'file = "{viewer}"\nsource = "src/{viewer}"', 'dir = "DATA"']
    rows += [f'file = "D{n}.DAT"\nsource = "src/D{n}.DAT"' for n in range(1, 13)]
    with open(os.path.join(pkg, "manifest.toml"), "w") as f:
        f.write('picture = "screen.bin"\n[release]\nreleaser = "TEST"\ndate = "01-02-03"\ntime = "12:00"\n')
        for r in rows:
            f.write("[[row]]\n" + r + "\n")
    return os.path.join(pkg, "manifest.toml")


def build(pack, manifest, output, target, row):
    subprocess.run([pack, "build", manifest, "-o", output, "--target", target] + (["--compress"] if row.compress else []),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if row.cut:
        size = os.path.getsize(output)
        os.truncate(output, size - row.cut)
    if row.damage:
        with open(output, "r+b") as f:
            f.seek(-row.damage, os.SEEK_END)
            byte = f.read(1)[0]
            f.seek(-row.damage, os.SEEK_END)
            f.write(bytes([byte ^ 0x20]))


def mount_disk(folder, size):
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder], check=True)


def start_folder(c, start):
    """What the starting folder holds besides the viewer's mark and the
    folders on the way to a destination below it: the temp archive when a
    stop left it."""
    found = {}
    folder = os.path.join(c, *start.split("\\"))
    for name in sorted(os.listdir(folder)):
        if name == "VIEWER.RAN" or os.path.isdir(os.path.join(folder, name)):
            continue
        with open(os.path.join(folder, name), "rb") as f:
            found[name] = f.read()
    return found


def snapshot(c, start):
    """The drive's tree below its root, names and bytes, the starting
    folder's own files left out (when there is one on the drive)."""
    result = {}
    own = os.path.join(*start.split("\\")) if start is not None else None
    for path in sorted(tree(c)):
        if os.path.dirname(path) == own and os.path.isfile(os.path.join(c, path)):
            continue
        full = os.path.join(c, path)
        result[path] = open(full, "rb").read() if os.path.isfile(full) else None
        if path == os.path.join("DEST", "DOCS", "QVX-INFO.EXE"):
            result[path] = "a viewer"  # each platform's own, where a row carries them
    return result


def run_linux(build_dir, installer, c, start, keys, dump, e=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QVX_")}
    env["QVX_DRIVE_C"] = c
    if e:
        env["QVX_DRIVE_E"] = e
    env["QVX_SCREEN_DUMP"] = dump
    run = subprocess.run([installer], input=keys, cwd=os.path.join(c, *start.split("\\")), env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    with open(dump, encoding="utf-8") as f:
        return run.returncode, run.stdout, f.read()


def run_dos(build_dir, installer, work, c, row, e=None):
    d = os.path.join(work, "dos-d")
    os.makedirs(d)
    drives, images = {"C": c}, {}
    if row.fat:
        images["C"] = os.path.join(d, "C.IMG")
        dosbox.make_floppy(c, images["C"], free=row.disk and int(row.disk.rstrip("k")) * 1024)
        del drives["C"]
    if row.drive_e == "fat":
        images["E"] = os.path.join(d, "E.IMG")
        dosbox.make_floppy(e, images["E"])
    elif row.drive_e:
        drives["E"] = e
    drives["D"] = d
    shutil.copy(installer, os.path.join(d, "INSTALL.EXE"))
    with open(os.path.join(d, "KEYS.TXT"), "wb") as f:
        f.write(row.keys)
    commands = ["cls", "set QVX_SCREEN_DUMP=D:\\SCREEN.BIN", "c:", "cd \\" + row.start]
    if row.text_mode:
        shutil.copy(os.path.join(build_dir, "dos", "tests", "TEXTMODE.EXE"), d)
        commands.append("D:\\TEXTMODE.EXE " + row.text_mode)
    commands += dosbox.exit_code_lines("D:\\INSTALL.EXE < D:\\KEYS.TXT > D:\\OUT.TXT", "D:\\CODE.TXT")
    if row.text_mode:  # the rows of the mode the installer left, in ROWS.TXT
        commands += dosbox.exit_code_lines("D:\\TEXTMODE.EXE", "D:\\ROWS.TXT")
    dosbox.run(drives, commands, work, unprivileged=row.disk is None or row.fat, images=images)
    for letter, folder in (("C", c), ("E", e)):
        if letter in images:
            dosbox.read_floppy(images[letter], folder)
    text = subprocess.run([os.path.join(build_dir, "tests", "dos", "qvx-dos-dump-text"),
                           os.path.join(d, "SCREEN.BIN")], stdout=subprocess.PIPE, check=True).stdout
    with open(os.path.join(d, "OUT.TXT"), "rb") as f:
        out = f.read()
    return dosbox.read_exit_code(os.path.join(d, "CODE.TXT")), out, text.decode("utf-8")


def compare(name, row, linux, dos, linux_c, dos_c):
    (lcode, lout, lscreen), (dcode, dout, dscreen) = linux, dos
    problems = []
    want_dos = row.dosbox_code if row.dosbox_code is not None else lcode
    if row.code is not None and lcode != row.code:
        problems.append(f"the Linux build gave exit code {lcode}, not {row.code}")
    if dcode != want_dos:
        problems.append(f"DOSBox gave exit code {dcode}, the Linux build {lcode}"
                        + (f" (DOSBox is known to give {row.dosbox_code})" if row.dosbox_code else ""))
    want_out = lout
    if row.dosbox_message is not None:
        want_out = row.dosbox_message.encode() + b"\r\n"
    elif row.dosbox_code is not None:
        want_out = lout.replace(b"error %03d" % lcode, b"error %03d" % row.dosbox_code)
    if row.message is not None and lout != row.message.encode() + b"\r\n":
        problems.append(f"the Linux build wrote {lout!r}")
    if dout != want_out:
        problems.append(f"standard output: DOSBox {dout!r}, the Linux build {lout!r}")
    if row.ends_apart:
        if row.disk:  # each full at its own byte: what both wrote of a file agrees
            lt, dt = snapshot(linux_c, row.start), snapshot(dos_c, row.start)
            for path in sorted(set(lt) & set(dt)):
                a, b = lt[path] or b"", dt[path] or b""
                if a[:len(b)] != b[:len(a)]:
                    problems.append(f"{path} differs, beyond where either disk filled up")
        return problems
    if row.real_viewer:
        # The viewer ends on a cleared screen in light grey with its cursor
        # shown; the Linux build's viewer has a screen of its own.
        lines = dscreen.split("\n")
        if any(line.strip() for line in lines[:25]) or set("".join(lines[25:50])) != {"0", "7"} or \
                lines[50] != "cursor 1 1 06 07":
            problems.append("the DOS dump is not the viewer's cleared screen:\n" + dscreen)
        dscreen = lscreen
    for linux_text, dos_text in row.dos_texts.items():
        lscreen = lscreen.replace(linux_text, dos_text)
    if dscreen != lscreen:
        diff = [f"  line {i + 1}:\n    DOS   {d!r}\n    Linux {l!r}"
                for i, (d, l) in enumerate(zip(dscreen.split("\n"), lscreen.split("\n"))) if d != l]
        problems.append("the screens differ:\n" + "\n".join(diff[:8]))
    lt, dt = snapshot(linux_c, row.start), snapshot(dos_c, row.start)
    for long, short in row.dos_names.items():
        lt = {(short + p[len(long):] if p == long or p.startswith(long + os.sep) else p): v for p, v in lt.items()}
    if lt != dt:
        names = sorted(set(lt) ^ set(dt)) or [p for p in lt if lt[p] != dt.get(p)]
        problems.append(f"the installed trees differ: {names[:10]}")
    ls, ds = start_folder(linux_c, row.start), start_folder(dos_c, row.start)
    if row.disk:  # the archive holds what fitted, which need not be the same
        ls, ds = set(ls), set(ds)
    if ls != ds:
        problems.append(f"the starting folders differ: Linux {sorted(ls)}, DOSBox {sorted(ds)}")
    ran = os.path.exists(os.path.join(dos_c, *row.start.split("\\"), "VIEWER.RAN"))
    if dcode == 0 and not row.empty and row.viewer and not row.real_viewer and not ran:
        problems.append("the DOS installer did not start its viewer in the starting folder")
    if ran and not row.viewer:
        problems.append("the DOS installer started a viewer whose path is longer than a program start takes")
    return problems


def main():
    if sys.argv[1:] == ["--rows"]:
        print("\n".join(ROWS))
        return 0
    build_dir, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    row = ROWS[name]
    if not dosbox.available():
        print("dosbox is not installed")
        return SKIP
    if row.disk and os.getuid() != 0 and not os.environ.get("QVX_IN_NAMESPACE"):
        # A full disk needs a small file system of its own: mounted in a
        # user and mount namespace of our own when we are not root.
        env = dict(os.environ, QVX_IN_NAMESPACE="1")
        try:
            return subprocess.run(["unshare", "-rm", sys.executable] + sys.argv, env=env).returncode
        except OSError:
            print("no way to mount a small file system here")
            return SKIP
    work = tempfile.mkdtemp(prefix=f"qvx-dos-{name}-")
    mounts = []
    try:
        picture = os.path.join(build_dir, "package-stage", "art", "screen.bin")
        manifest = make_package(work, os.path.join(build_dir, "dos", "tests", "STANDIN.EXE"), picture, row.empty)
        linux_manifest = manifest
        if row.real_viewer:
            manifest = make_package(work, os.path.join(build_dir, "dos", "QVX-INFO.EXE"), picture, row.empty, "dos")
            linux_manifest = make_package(work, os.path.join(build_dir, "tools", "qvx-info", "qvx-info"), picture,
                                          row.empty, "linux")
        pack = os.path.join(build_dir, "tools", "qvx-pack", "qvx-pack")
        linux_installer = os.path.join(work, "linux-install")
        dos_installer = os.path.join(work, "INSTALL.EXE")
        build(pack, linux_manifest, linux_installer, "linux", row)
        build(pack, manifest, dos_installer, "dos", row)
        drives = []
        for side in ("linux-c", "dos-c"):
            c = os.path.join(work, side)
            os.makedirs(c)
            if row.disk and not (row.fat and side == "dos-c"):
                try:
                    mount_disk(c, row.disk)
                except subprocess.CalledProcessError:
                    print("cannot mount a small file system here")
                    return SKIP
                mounts.append(c)
            os.makedirs(os.path.join(c, *row.start.split("\\")))
            if row.prepare:
                row.prepare(c)
            drives.append(c)
        others = [None, None]
        if row.drive_e:
            others = [os.path.join(work, "linux-e"), os.path.join(work, "dos-e")]
            for e in others:
                os.makedirs(e)
        linux = run_linux(build_dir, linux_installer, drives[0], row.start, row.keys,
                          os.path.join(work, "linux-screen.txt"), others[0])
        try:
            dos = run_dos(build_dir, dos_installer, work, drives[1], row, others[1])
        except subprocess.SubprocessError as e:
            print(f"FAIL {name}: DOSBox: {e}\n(kept in {work})")
            work = None
            return 1
        problems = compare(name, row, linux, dos, drives[0], drives[1])
        if row.drive_e and snapshot(others[0], None) != snapshot(others[1], None):
            problems.append(f"the trees on E: differ: Linux {sorted(tree(others[0]))}, DOS {sorted(tree(others[1]))}")
        if row.text_mode:
            rows = dosbox.read_exit_code(os.path.join(work, "dos-d", "ROWS.TXT"))
            if rows != 25:
                problems.append(f"the DOS installer left the display in {rows or 'a not 80-column'} rows, not 80x25")
        if problems:
            print(f"FAIL {name}:\n" + "\n".join(problems))
            print(f"(kept in {work})")
            work = None
            return 1
        if dos[0] == linux[0]:
            print(f"{name}: both platforms exit with {linux[0]}" + (f"; {row.note}" if row.note else ""))
        else:
            print(f"{name}: the Linux build exits with {linux[0]} as DOS does, DOSBox with {dos[0]}: {row.note}")
        return 0
    finally:
        for m in mounts:
            subprocess.run(["umount", m])
        if work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
