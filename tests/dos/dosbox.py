"""Running DOS programs in DOSBox for the tests: headless, with our own
configuration, host folders mounted as drives, a batch file of commands, and
the exit code of a program read back through IF ERRORLEVEL.

DOSBox runs as an unprivileged user when the tests run as root, since DOSBox
leaves file permissions to the host, and root would write through everything."""
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CONFIG = os.path.join(HERE, "dosbox.conf")
NOBODY = 65534
TEMPORARY = os.path.realpath(tempfile.gettempdir())


def available():
    return shutil.which("dosbox") is not None


_blocks = iter(f"x{a}{b}" for a in "abcdefghijklmnopqrstuvwxyz" for b in "abcdefghijklmnopqrstuvwxyz")


def exit_code_lines(program_line, code_file):
    """The batch lines that run a program and write its exit code to
    code_file. IF ERRORLEVEL N holds for every code from N up, so the tests
    go down from 255 and the first that holds names the code; each code has
    a line of its own, since DOSBox applies a line's redirection even when its
    IF does not hold. GOTO takes the first label that begins with the name
    it is given, so every block of one batch gets labels of its own, all of
    one length."""
    tag = next(_blocks)
    lines = [program_line]
    lines += [f"if errorlevel {n} goto {tag}{n:03}" for n in range(255, 0, -1)]
    lines.append(f"goto {tag}000")
    for n in range(256):
        lines += [f":{tag}{n:03}", f"echo {n} >{code_file}", f"goto {tag}end"]
    lines.append(f":{tag}end")
    return lines


def read_exit_code(path):
    with open(path, encoding="ascii") as f:
        return int(f.read().strip())


def _hand_over(folders):
    """Lets the unprivileged DOSBox user reach and write the folders."""
    for top in folders:
        # The test's own folders on the way, below the temporary folder,
        # must let the user through.
        parent = os.path.dirname(top)
        while parent.startswith(TEMPORARY + os.sep):
            os.chmod(parent, os.stat(parent).st_mode | 0o055)
            parent = os.path.dirname(parent)
        for folder, _, files in os.walk(top):
            os.chown(folder, NOBODY, NOBODY)
            for name in files:
                os.chown(os.path.join(folder, name), NOBODY, NOBODY, follow_symlinks=False)


def run(drives, commands, work, options=None, unprivileged=True, timeout=60, images=None):
    """Mounts each host folder of drives ({"C": path}), with the mount
    options given for its letter ({"C": "-freesize 1"}), and each floppy
    image of images ({"C": path}) with DOSBox's own FAT driver, and runs the
    commands from a batch file on the last drive given, then leaves DOSBox.
    work is a folder for DOSBox's own files; its output goes to
    work/dosbox.log. Run as root, DOSBox is run as nobody unless unprivileged
    is False."""
    options = options or {}
    letters = list(drives)
    batch_drive = letters[-1]
    batch = os.path.join(drives[batch_drive], "RUN.BAT")
    with open(batch, "w", newline="\r\n", encoding="ascii") as f:
        f.write("@echo off\n")
        for line in commands:
            f.write(line + "\n")
        f.write("exit\n")
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    argv = ["dosbox", "-conf", CONFIG]
    for letter, image in (images or {}).items():
        argv += ["-c", f"imgmount {letter} {image} -t floppy"]
    for letter in letters:
        argv += ["-c", f"mount {letter} {drives[letter]} {options.get(letter, '')}".rstrip()]
    argv += ["-c", f"{batch_drive}:\\RUN.BAT"]
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=home)
    if unprivileged and os.getuid() == 0 and not os.environ.get("QVX_IN_NAMESPACE"):
        _hand_over(list(drives.values()) + [home])
        for image in (images or {}).values():
            os.chown(image, NOBODY, NOBODY)
        argv = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups"] + argv
    with open(os.path.join(work, "dosbox.log"), "wb") as log:
        subprocess.run(argv, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                       timeout=timeout, check=True)


MTOOLS_ENV = dict(os.environ, MTOOLS_SKIP_CHECK="1", MTOOLS_NO_VFAT="1")


def make_floppy(folder, image, free=None):
    """A 720 KiB FAT floppy image holding what folder holds, a host file
    without its owner-write bit as a read-only file; with free (bytes), a
    filler file FILLER.BIN in its root leaves that much room."""
    subprocess.run(["mkfs.fat", "-C", image, "720"], check=True, stdout=subprocess.DEVNULL)
    for name in sorted(os.listdir(folder)):
        subprocess.run(["mcopy", "-s", "-i", image, os.path.join(folder, name), "::/"], check=True, env=MTOOLS_ENV)
    for top, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(top, name)
            if not os.stat(path).st_mode & 0o200:
                dos = "::/" + os.path.relpath(path, folder)
                subprocess.run(["mattrib", "-i", image, "+r", dos], check=True, env=MTOOLS_ENV)
    if free is not None:
        listing = subprocess.run(["mdir", "-i", image, "::/"], check=True, env=MTOOLS_ENV, stdout=subprocess.PIPE,
                                 text=True).stdout
        room = int(listing.strip().split("\n")[-1].split("bytes")[0].replace(" ", ""))
        filler = os.path.join(os.path.dirname(image), "FILLER.BIN")
        with open(filler, "wb") as f:
            f.write(b"\0" * (room - free))
        subprocess.run(["mcopy", "-i", image, filler, "::/FILLER.BIN"], check=True, env=MTOOLS_ENV)
        os.remove(filler)


def read_floppy(image, folder):
    """Puts what the image holds into folder in place of what it held, the
    filler left out."""
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
    names = subprocess.run(["mdir", "-b", "-i", image, "::/"], env=MTOOLS_ENV, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True).stdout.split()
    for name in names:
        if name.upper() != "::/FILLER.BIN":
            subprocess.run(["mcopy", "-s", "-n", "-i", image, name, folder], check=True, env=MTOOLS_ENV)
