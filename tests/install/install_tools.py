#!/usr/bin/python3
"""The tools as a user installs them, each way into a scratch root and never
into the system:

    install_tools.py install BUILD_DIR   cmake --install (what make install runs)
    install_tools.py deb BUILD_DIR       the Debian package, unpacked with dpkg -x
    install_tools.py lintian BUILD_DIR   the Debian package, checked by lintian
    install_tools.py configure SOURCE_DIR  a build without GoogleTest configures

An installed qvx-pack must answer --version and make a package and an
installer with nothing but its own file; the manual pages must render
without a warning; the bash completion must offer qvx-pack's commands and
options as its --help names them. Exits 77 when a tool the check needs is
not installed, so ctest reports the test as skipped; lintian, which
scripts/install-deps test installs, must be there, and must find no error
and no warning in the package."""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.dirname(os.path.dirname(HERE))
VERSION_LINE = re.compile(r"^(qvx-pack|qvx-art) \d+\.\d+\.\d+\n$")

# What an install puts below its prefix, and nothing else.
INSTALLED = sorted([
    "bin/qvx-art",
    "bin/qvx-pack",
    "share/bash-completion/completions/qvx-pack",
    "share/doc/qvx/changelog.gz",
    "share/doc/qvx/copyright",
    "share/man/man1/qvx-art.1.gz",
    "share/man/man1/qvx-pack.1.gz",
])


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kwargs)


def files_below(root):
    found = []
    for folder, _, files in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return sorted(found)


def help_commands(pack):
    """The commands that qvx-pack --help lists, each once."""
    text = run([pack, "--help"]).stdout
    block = text.split("Commands:\n", 1)[1].split("\n\n", 1)[0]
    commands = [line.split()[0] for line in block.splitlines() if not line.startswith("   ")]
    return list(dict.fromkeys(commands))


def complete(completion, words, cwd):
    """What the completion offers for the words typed so far, the last one
    being completed."""
    script = (f"source {completion}\n"
              f"COMP_WORDS=({' '.join(repr(w) for w in words)})\n"
              f"COMP_CWORD={len(words) - 1}\n"
              "_qvx_pack\n"
              "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
    result = run(["bash", "--norc", "--noprofile", "-c", script], cwd=cwd)
    assert result.returncode == 0 and result.stderr == "", f"completion of {words}: {result.stderr}"
    return sorted(line for line in result.stdout.splitlines() if line)


def check_completion(prefix, pack):
    completion = os.path.join(prefix, "share/bash-completion/completions/qvx-pack")
    commands = help_commands(pack)
    with tempfile.TemporaryDirectory() as cwd:
        os.mkdir(os.path.join(cwd, "mypkg"))
        for name in ("mypkg.toml", "notes.txt"):
            open(os.path.join(cwd, name), "w").close()
        cases = [
            (["qvx-pack", ""], sorted(commands + ["--help", "--version"])),
            (["qvx-pack", "b"], ["build"]),
            (["qvx-pack", "--v"], ["--version"]),
            (["qvx-pack", "build", "-"],
             ["--compress", "--date", "--help", "--output", "--releaser", "--target", "--time", "-o", "-t", "-z"]),
            (["qvx-pack", "build", "mypkg.toml", "--target", ""], ["dos", "linux"]),
            (["qvx-pack", "build", "my"], ["mypkg", "mypkg.toml"]),
            (["qvx-pack", "build", "mypkg.toml", "-o", "n"], ["notes.txt"]),
            (["qvx-pack", "new", ""], ["mypkg"]),
            (["qvx-pack", "new", "-"], ["--help", "--target", "-t"]),
            (["qvx-pack", "check", "n"], ["notes.txt"]),
            (["qvx-pack", "unknown", ""], []),
        ]
        for words, expected in cases:
            offered = complete(completion, words, cwd)
            assert offered == expected, f"completing {words}: offered {offered}, expected {expected}"


def check_manual_pages(prefix, pack):
    if not shutil.which("man"):
        print("man is not installed; the manual pages are not rendered")
        return
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    for page in ("qvx-pack.1.gz", "qvx-art.1.gz"):
        path = os.path.join(prefix, "share/man/man1", page)
        result = run(["man", "--warnings", "-E", "UTF-8", "-l", path], env=env)
        assert result.returncode == 0 and result.stderr == "", f"{page}: {result.stderr}"
        assert "@" not in gzip.open(path, "rt").read(), f"{page} holds an unconfigured @VARIABLE@"
    # The manual names every command that --help names.
    synopsis = gzip.open(os.path.join(prefix, "share/man/man1/qvx-pack.1.gz"), "rt").read()
    synopsis = synopsis.split(".SH DESCRIPTION")[0]
    for command in help_commands(pack):
        assert f".B qvx-pack {command}\n" in synopsis, f"qvx-pack.1's synopsis lacks {command}"


def check_tools_run(prefix):
    """The installed tools by themselves: their versions, and a new package
    built and checked with the installed qvx-pack alone."""
    pack, art = os.path.join(prefix, "bin/qvx-pack"), os.path.join(prefix, "bin/qvx-art")
    for tool in (pack, art):
        result = run([tool, "--version"])
        assert result.returncode == 0 and VERSION_LINE.match(result.stdout), f"{tool}: {result}"
    with tempfile.TemporaryDirectory() as work:
        env = {"PATH": os.path.join(prefix, "bin") + ":/usr/bin:/bin"}
        for command in (["qvx-pack", "new", "mypkg"],
                        ["qvx-art", "mypkg/art/glyphs.txt", "mypkg/art/foreground.txt",
                         "mypkg/art/background.txt", "mypkg/art/screen.bin"],
                        ["qvx-pack", "build", "mypkg/manifest.toml", "-o", "mypkg-install"],
                        ["qvx-pack", "check", "mypkg-install"]):
            result = run(command, cwd=work, env=env)
            assert result.returncode == 0, f"{' '.join(command)}: {result.stdout}{result.stderr}"
    return pack


def install(build):
    with tempfile.TemporaryDirectory() as prefix:
        result = run(["cmake", "--install", build, "--prefix", prefix])
        assert result.returncode == 0, result.stdout + result.stderr
        assert files_below(prefix) == INSTALLED, f"installed {files_below(prefix)}"
        pack = check_tools_run(prefix)
        check_manual_pages(prefix, pack)
        check_completion(prefix, pack)
    print("installed, run, manual pages and completion checked")


def make_package(build, work):
    """The Debian package that make deb makes, made in work; its path."""
    made = run(["cpack", "-G", "DEB", "-B", work, "--config", os.path.join(build, "CPackConfig.cmake")])
    assert made.returncode == 0, made.stdout + made.stderr
    debs = [f for f in os.listdir(work) if f.endswith(".deb")]
    assert len(debs) == 1, f"made {debs}"
    return os.path.join(work, debs[0])


def deb(build):
    for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is not installed (Debian: dpkg-dev)")
            return 77
    with tempfile.TemporaryDirectory() as work:
        package = make_package(build, work)
        debs = [os.path.basename(package)]
        contents = run(["dpkg-deb", "-c", package]).stdout
        listed = sorted(line.split()[-1][len("./usr/"):] for line in contents.splitlines()
                        if not line.startswith("d"))
        assert listed == INSTALLED, f"the package holds {listed}"
        fields = run(["dpkg-deb", "-f", package, "Package", "Version", "Depends"]).stdout
        assert "Package: qvx\n" in fields and "libstdc++6" in fields, fields
        version = run([os.path.join(build, "tools/qvx-pack/qvx-pack"), "--version"]).stdout.split()[1]
        assert f"Version: {version}\n" in fields, fields
        assert debs[0] == f"qvx_{version}_{run(['dpkg', '--print-architecture']).stdout.strip()}.deb", debs
        root = os.path.join(work, "root")
        unpacked = run(["dpkg", "-x", package, root])
        assert unpacked.returncode == 0, unpacked.stderr
        prefix = os.path.join(root, "usr")
        pack = check_tools_run(prefix)
        check_manual_pages(prefix, pack)
    print(f"{debs[0]} made, listed, unpacked and run")
    return 0


def lintian(build):
    if not shutil.which("lintian"):
        raise SystemExit("lintian is not installed: scripts/install-deps test installs it")
    for tool in ("cpack", "dpkg-shlibdeps"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is not installed (Debian: dpkg-dev)")
            return 77
    with tempfile.TemporaryDirectory() as work:
        package = make_package(build, work)
        # Every tag of an error or a warning fails the check; the
        # informational ones are printed for a reader of the log.
        checked = run(["lintian", "--fail-on", "error,warning", "--display-info", package])
        print(checked.stdout, end="")
        tags = [line for line in checked.stdout.splitlines() if line[:2] in ("E:", "W:")]
        assert checked.returncode == 0 and not tags, f"lintian: {checked.stdout}{checked.stderr}"
    print(f"lintian finds no error and no warning in {os.path.basename(package)}")
    return 0


def configure(sources):
    with tempfile.TemporaryDirectory() as build:
        result = run(["cmake", "-S", sources, "-B", build, "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"])
        assert result.returncode == 0, result.stdout + result.stderr
        assert "the tests are not built" in result.stdout, result.stdout
        targets = run(["cmake", "--build", build, "--target", "help"]).stdout
        assert "qvx-pack" in targets and "qvx_tools_tests" not in targets, targets
    print("configured without GoogleTest")


def main():
    command, folder = sys.argv[1], os.path.abspath(sys.argv[2])
    if command == "install":
        install(folder)
    elif command == "deb":
        return deb(folder)
    elif command == "lintian":
        return lintian(folder)
    elif command == "configure":
        configure(folder)
    else:
        raise SystemExit(f"unknown command {command}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
