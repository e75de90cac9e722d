#!/usr/bin/python3
"""The whole run of the sample installer unattended, as the README shows it:
keys piped into build/qvx-install with its output going to a pipe. The
destination, the two keys and the Esc that leaves the viewer are given at
once; the installed tree must match the staged package byte for byte, the
exit code be 0 and nothing be printed.

    install_headless.py BUILD_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

from installed_tree import check_installed


def main():
    build = os.path.abspath(sys.argv[1])
    staged = os.path.join(build, "package-stage", "files")
    drive = tempfile.mkdtemp(prefix="qvx-e2e-headless-")
    env = {k: v for k, v in os.environ.items() if not k.startswith("QVX_")}
    env["QVX_DRIVE_C"] = drive
    try:
        # A relative destination, typed in lower case, with a trailing
        # backslash: the installer makes C:\GAMES\QVX of it.
        os.mkdir(os.path.join(drive, "GAMES"))
        run = subprocess.run([os.path.join(build, "qvx-install")], input=b"games\\qvx\\\rkk\x1b", cwd=drive,
                             env=env, stdout=subprocess.PIPE, timeout=60)
        assert run.returncode == 0, f"exit code {run.returncode}, output {run.stdout!r}"
        assert run.stdout == b"", f"printed {run.stdout!r}"
        check_installed(os.path.join(drive, "GAMES", "QVX"), staged)
        assert sorted(os.listdir(drive)) == ["GAMES"], f"left in the drive: {os.listdir(drive)}"
    finally:
        shutil.rmtree(drive, ignore_errors=True)
    print("installed unattended")
    return 0


if __name__ == "__main__":
    sys.exit(main())
