#!/usr/bin/python3
"""The README and the sample package's documents stay true to the build.

    documents.py pictures SOURCE_DIR
        The README shows every picture in docs/, and every picture it shows
        is there.

    documents.py commands BUILD_DIR SOURCE_DIR
        Every command a user would copy runs as written, with exit code 0:
        each line of the README's ```sh blocks, and each line of
        package/files/DOCS/*.TXT that begins with "$ " (a line ending in \\
        goes on in the next). A document's commands run in order in one
        shell, in a scratch folder of their own: the example paths become
        folders in it, qvx-pack, qvx-art and the sample installer are
        copies of the built ones, and ./qvx-install is the sample installer.
        A command that waits for keys gets those a user would type, from the
        table below; a command not run is named there with the reason.
        Started as root, the commands run as the user nobody, so that one
        which would write outside the scratch folder fails instead.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

KEYS_OF_A_WHOLE_RUN = "  \x1b"  # the banner's key, the last key, Esc in the viewer


class Document:
    def __init__(self, keys=None, skipped=None, setup="", results=()):
        self.keys = keys or {}        # command: the keys typed at it
        self.skipped = skipped or {}  # command: why it is not run here
        self.setup = setup            # what the document takes as done already
        self.results = results        # paths below the scratch folder that must exist after


DOCUMENTS = {
    "README.md": Document(
        keys={"QVX_DRIVE_C=/tmp/dos /path/to/build/qvx-install": "C:\\QVX\r" + KEYS_OF_A_WHOLE_RUN},
        skipped={
            "make run": "the build's own command, which the tests are part of",
            "dosbox INSTALL.EXE": "opens a DOSBox window; the dos.* tests run DOSBox headless",
            "make test": "the build's own command, which runs this test",
            "QVX_DRIVE_D=/mnt/data ...": "a fragment that shows a setting",
            "make install PREFIX=$HOME/.local": "cmake --install, which the install.cmake_install test runs",
            "make deb": "cpack -G DEB, which the install.debian_package test runs",
            "sudo apt install ./build/packages/qvx_1.0.0_amd64.deb":
                "installs system-wide; install.debian_package unpacks the package with dpkg -x",
        },
        results=["tmp/dos/QVX/DOCS/QVX-INFO.EXE", "tmp/dos/GAMES/DOCS/QVX-INFO.EXE", "tmp/dos/screen.txt",
                 "home/qvx/DOCS/QVX-INFO.EXE",
                 "tmp/dos/mypackage/manifest.toml", "tmp/dos/mypackage-install"]),
    "INSTALL.TXT": Document(
        keys={"./qvx-install": "QVX\r" + KEYS_OF_A_WHOLE_RUN},
        results=["work/QVX/DOCS/QVX-INFO.EXE", "home/dos/GAMES/QVX/DOCS/QVX-INFO.EXE", "home/qvx/DOCS/QVX-INFO.EXE"]),
    "DRIVES.TXT": Document(
        keys={"QVX_DRIVE_C=/home/me/dos /path/to/qvx-install": "C:\\GAMES\\QVX\r" + KEYS_OF_A_WHOLE_RUN},
        results=["home/dos/GAMES/QVX/DOCS/QVX-INFO.EXE"]),
    "FAQ.TXT": Document(results=["work/QVX/DOCS/QVX-INFO.EXE"]),
    "PACKAGE.TXT": Document(results=["work/mypkg/art/screen.bin", "work/mypkg-install"]),
    "VIEWER.TXT": Document(
        # The package installed as DRIVES.TXT shows.
        setup="mkdir -p $HOME/dos/GAMES && printf 'C:\\\\GAMES\\\\QVX\\r  \\033' | "
              "QVX_DRIVE_C=$HOME/dos ./qvx-install | cat",
        keys={"/home/me/dos/GAMES/QVX/DOCS/QVX-INFO.EXE": "\x1b"}),
}


def without_comment(line):
    """The command without a trailing shell comment, its spaces evened."""
    return re.sub(r"\s+#[^'\"]*$", "", line).strip()


def readme_commands(text):
    commands, block = [], None
    for line in text.splitlines():
        if block is None:
            if line.strip() == "```sh":
                block = []
        elif line.strip() == "```":
            commands += block
            block = None
        elif line.strip():
            block.append(line)
    return join_continued(commands)


def dos_document_commands(text):
    """The "$ " lines, the annotation in brackets behind a command (spaced
    off by two or more blanks) left out."""
    lines, going_on = [], False
    for line in text.splitlines():
        stripped = line.strip()
        if going_on:
            lines.append(stripped)
        elif stripped.startswith("$ "):
            lines.append(re.sub(r"\s{2,}\(.*\)$", "", stripped[2:]))
        else:
            continue
        going_on = stripped.endswith("\\")
    return join_continued(lines)


def join_continued(lines):
    commands = []
    for line in lines:
        if commands and commands[-1].endswith("\\"):
            commands[-1] = commands[-1][:-1].rstrip() + " " + line.strip()
        else:
            commands.append(line)
    return [without_comment(c) for c in commands]


def documents(sources):
    found = {"README.md": readme_commands(open(os.path.join(sources, "README.md"), encoding="utf-8").read())}
    docs = os.path.join(sources, "package", "files", "DOCS")
    for name in sorted(os.listdir(docs)):
        if name.endswith(".TXT"):
            with open(os.path.join(docs, name), encoding="ascii", newline="") as f:
                commands = dos_document_commands(f.read().replace("\r\n", "\n"))
            if commands:
                found[name] = commands
    return found


NOBODY = 65534


def in_the_sandbox(command, root):
    """The example paths of a command as folders of the scratch folder."""
    for example, there in (("/path/to/build/", root + "/bin/"), ("/path/to/qvx-install", root + "/bin/qvx-install"),
                           ("/tmp/dos", root + "/tmp/dos"), ("/home/me", root + "/home")):
        command = command.replace(example, there)
    return command


def sandbox(build):
    """The scratch folder: home, work and tmp, and bin with the programs."""
    root = tempfile.mkdtemp(prefix="qvx-docs-")
    os.chmod(root, 0o755)
    for folder in ("bin", "home", "work", "tmp"):
        os.mkdir(os.path.join(root, folder))
    for program in ("qvx-install", "tools/qvx-pack/qvx-pack", "tools/qvx-art/qvx-art"):
        shutil.copy(os.path.join(build, program), os.path.join(root, "bin"))
    shutil.copy(os.path.join(build, "qvx-install"), os.path.join(root, "work"))
    if os.geteuid() == 0:
        for folder, folders, files in os.walk(root):
            for name in [folder] + [os.path.join(folder, f) for f in folders + files]:
                os.chown(name, NOBODY, NOBODY)
    return root


def as_nobody():
    if os.geteuid() == 0:
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)


def run_document(name, commands, build, sources):
    document = DOCUMENTS.get(name, Document())
    problems = [f"{name}: the table names {c!r}, which the document no longer shows"
                for c in list(document.keys) + list(document.skipped) if c not in commands]
    root = sandbox(build)
    try:
        script = ["set -uo pipefail", f"cd {root}/work"]
        if document.setup:
            script += [f"{{ {document.setup}\n}} >/dev/null 2>&1 < /dev/null || {{ echo 'setup failed'; exit 99; }}"]
        ran = []
        for command in commands:
            if command in document.skipped:
                continue
            keys = os.path.join(root, f"keys-{len(ran)}")
            with open(keys, "wb") as f:
                f.write(document.keys.get(command, "").encode())
            script += [f"echo '>>> {len(ran)}'",
                       f"{{ {in_the_sandbox(command, root)}\n}} < {keys} 2>&1",
                       f"code=$?; [ $code -eq 0 ] || {{ echo \"<<< exit code $code\"; exit 1; }}"]
            ran.append(command)
        env = {"HOME": os.path.join(root, "home"), "LANG": "C.UTF-8", "PATH": f"{root}/bin:/usr/bin:/bin"}
        result = subprocess.run(["bash", "--norc", "--noprofile", "-c", "\n".join(script)], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300,
                                preexec_fn=as_nobody)
        output = result.stdout.decode(errors="replace")
        if result.returncode != 0:
            failed = re.findall(r"^>>> (\d+)$", output, re.M)
            at = ran[int(failed[-1])] if failed else "the setup"
            problems.append(f"{name}: `{at}` failed:\n{output.split('>>> ' + failed[-1])[-1] if failed else output}")
        else:
            problems += [f"{name}: after its commands, {r} is missing" for r in document.results
                         if not os.path.exists(os.path.join(root, r))]
        print(f"{name}: ran {len(ran)} commands" + (f", {len(document.skipped)} named as not run"
                                                     if document.skipped else ""))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return problems


def commands(build, sources):
    found = documents(sources)
    problems = [f"{name}: in the table, but it shows no command" for name in DOCUMENTS if name not in found]
    # The Debian package's file name carries the version.
    version = subprocess.run([os.path.join(build, "tools/qvx-pack/qvx-pack"), "--version"],
                             stdout=subprocess.PIPE, text=True).stdout.split()[-1]
    readme = open(os.path.join(sources, "README.md"), encoding="utf-8").read()
    problems += [f"README.md names the version {v}; the build is {version}"
                 for v in sorted(set(re.findall(r"qvx_(\d+\.\d+\.\d+)_", readme))) if v != version]
    for name, listed in found.items():
        problems += run_document(name, listed, build, sources)
    for p in problems:
        print(p)
    return 1 if problems else 0


def pictures(sources):
    readme = open(os.path.join(sources, "README.md"), encoding="utf-8").read()
    shown = set(re.findall(r"\]\((docs/[^)]+\.png)\)", readme))
    there = {"docs/" + f for f in os.listdir(os.path.join(sources, "docs")) if f.endswith(".png")}
    problems = [f"README.md does not show {p}" for p in sorted(there - shown)]
    problems += [f"README.md shows {p}, which is not there" for p in sorted(shown - there)]
    for p in problems:
        print(p)
    if not problems:
        print(f"README.md shows all {len(there)} pictures of docs/")
    return 1 if problems else 0


def main():
    if sys.argv[1] == "pictures":
        return pictures(os.path.abspath(sys.argv[2]))
    return commands(os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3]))


if __name__ == "__main__":
    sys.exit(main())
