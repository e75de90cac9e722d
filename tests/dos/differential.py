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
                 cut=0, damage=0, compress=False, empty=False, note=""):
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
    "full_disk": Row(b"C:\\DEST\rkk", 101, message="Runtime error 101 at 0201:0007.", disk="40k", dosbox_code=100,
                     dosbox_message="Runtime error 100 at 0201:0006.",
                     note="DOSBox writes through the host's buffered files and reports a full disk only when a "
                          "write overflows the buffer; the lost blocks leave the archive shorter than the copy "
                          "counted, so the copy reads past the installer's end (100) where DOS reports the "
                          "short write (101)"),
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


def make_package(work, stand_in, picture, empty):
    """Files before and after directory rows, an empty file, a widened file,
    every byte value, and a viewer that is a DOS program (the Linux build
    cannot start it, and does not say so)."""
    pkg = os.path.join(work, "pkg")
    src = os.path.join(pkg, "src")
    os.makedirs(src)
    shutil.copy(picture, os.path.join(pkg, "screen.bin"))
    shutil.copy(stand_in, os.path.join(src, "QVX-INFO.EXE"))
    viewer = "QVX-INFO.EXE"
    if empty:  # without a viewer of its own, since a DOS viewer is no empty file
        viewer = "VIEWER.EXE"
        open(os.path.join(src, viewer), "wb").close()
    files = {"README.TXT": b"a readme\r\n", "EMPTY.TXT": b"", "ALL.BIN": bytes(range(256)) * 9 + b"\x1a\r\n"}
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


def start_folder(c):
    """What the starting folder holds besides the viewer's mark: the temp
    archive when a stop left it."""
    found = {}
    for name in sorted(os.listdir(os.path.join(c, "START"))):
        if name == "VIEWER.RAN":
            continue
        with open(os.path.join(c, "START", name), "rb") as f:
            found[name] = f.read()
    return found


def snapshot(c):
    """The drive's tree below its root, names and bytes, START left out."""
    result = {}
    for path in sorted(tree(c)):
        if path == "START" or path.startswith("START" + os.sep):
            continue
        full = os.path.join(c, path)
        result[path] = open(full, "rb").read() if os.path.isfile(full) else None
    return result


def run_linux(build_dir, installer, c, keys, dump):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QVX_")}
    env["QVX_DRIVE_C"] = c
    env["QVX_SCREEN_DUMP"] = dump
    run = subprocess.run([installer], input=keys, cwd=os.path.join(c, "START"), env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    with open(dump, encoding="utf-8") as f:
        return run.returncode, run.stdout, f.read()


def run_dos(build_dir, installer, work, c, keys, size):
    d = os.path.join(work, "dos-d")
    os.makedirs(d)
    shutil.copy(installer, os.path.join(d, "INSTALL.EXE"))
    with open(os.path.join(d, "KEYS.TXT"), "wb") as f:
        f.write(keys)
    commands = ["cls", "set QVX_SCREEN_DUMP=D:\\SCREEN.BIN", "c:", "cd \\START"]
    commands += dosbox.exit_code_lines("D:\\INSTALL.EXE < D:\\KEYS.TXT > D:\\OUT.TXT", "D:\\CODE.TXT")
    dosbox.run({"C": c, "D": d}, commands, work, unprivileged=size is None)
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
    if dscreen != lscreen:
        diff = [f"  line {i + 1}:\n    DOS   {d!r}\n    Linux {l!r}"
                for i, (d, l) in enumerate(zip(dscreen.split("\n"), lscreen.split("\n"))) if d != l]
        problems.append("the screens differ:\n" + "\n".join(diff[:8]))
    lt, dt = snapshot(linux_c), snapshot(dos_c)
    if lt != dt:
        names = sorted(set(lt) ^ set(dt)) or [p for p in lt if lt[p] != dt.get(p)]
        problems.append(f"the installed trees differ: {names[:10]}")
    ls, ds = start_folder(linux_c), start_folder(dos_c)
    if row.disk:  # the archive holds what fitted, which need not be the same
        ls, ds = set(ls), set(ds)
    if ls != ds:
        problems.append(f"the starting folders differ: Linux {sorted(ls)}, DOSBox {sorted(ds)}")
    if dcode == 0 and not row.empty and not os.path.exists(os.path.join(dos_c, "START", "VIEWER.RAN")):
        problems.append("the DOS installer did not start its viewer in the starting folder")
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
        manifest = make_package(work, os.path.join(build_dir, "dos", "tests", "STANDIN.EXE"),
                                os.path.join(build_dir, "package-stage", "art", "screen.bin"), row.empty)
        pack = os.path.join(build_dir, "tools", "qvx-pack", "qvx-pack")
        linux_installer = os.path.join(work, "linux-install")
        dos_installer = os.path.join(work, "INSTALL.EXE")
        build(pack, manifest, linux_installer, "linux", row)
        build(pack, manifest, dos_installer, "dos", row)
        drives = []
        for side in ("linux-c", "dos-c"):
            c = os.path.join(work, side)
            os.makedirs(c)
            if row.disk:
                try:
                    mount_disk(c, row.disk)
                except subprocess.CalledProcessError:
                    print("cannot mount a small file system here")
                    return SKIP
                mounts.append(c)
            os.makedirs(os.path.join(c, "START"))
            if row.prepare:
                row.prepare(c)
            drives.append(c)
        linux = run_linux(build_dir, linux_installer, drives[0], row.keys, os.path.join(work, "linux-screen.txt"))
        try:
            dos = run_dos(build_dir, dos_installer, work, drives[1], row.keys, row.disk)
        except subprocess.SubprocessError as e:
            print(f"FAIL {name}: DOSBox: {e}\n(kept in {work})")
            work = None
            return 1
        problems = compare(name, row, linux, dos, drives[0], drives[1])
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
