#!/usr/bin/python3
"""Drive C: as a user meets it: without QVX_DRIVE_C it is the folder the
installer is started in, so C:\\NAME is ./NAME and ".." cannot climb out of
it; the host root is C: only when QVX_DRIVE_C=/ asks for it. Each run is the
built sample installer with piped keys, checked by the tree it leaves.

    default_drive.py BUILD_DIR"""
import os
import shutil
import subprocess
import sys
import tempfile

from installed_tree import check_installed

WHOLE_RUN = b"\rkk\x1b"  # Enter in the field, the banner's key, the last key, Esc in the viewer


def install(build, cwd, destination, env):
    run = subprocess.run([os.path.join(build, "qvx-install")], input=destination.encode() + WHOLE_RUN, cwd=cwd,
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    assert run.returncode == 0, f"{destination}: exit code {run.returncode}, {run.stdout!r} {run.stderr!r}"
    assert run.stdout == b"" and run.stderr == b"", f"{destination}: printed {run.stdout!r} {run.stderr!r}"


def main():
    build = os.path.abspath(sys.argv[1])
    staged = os.path.join(build, "package-stage", "files")
    env = {k: v for k, v in os.environ.items() if not k.startswith("QVX_")}
    work = tempfile.mkdtemp(prefix="qvx-e2e-drive-")
    # A name that is nowhere at the host root, so that a run which took C:
    # for the root is seen (and cleaned up) there.
    name = f"QVXE2E{os.getpid()}"
    at_root = os.path.join("/", name)
    assert not os.path.exists(at_root), f"{at_root} is there before the test"
    try:
        start = os.path.join(work, "start")
        os.mkdir(start)
        install(build, start, f"C:\\{name}", env)
        check_installed(os.path.join(start, name), staged)
        assert not os.path.exists(at_root), f"C:\\{name} landed at the host root"
        # ".." never climbs above the drive's root, which is the start folder.
        install(build, start, f"C:\\..\\..\\UP", env)
        check_installed(os.path.join(start, "UP"), staged)
        assert sorted(os.listdir(start)) == sorted([name, "UP"]), f"left in C:: {os.listdir(start)}"
        assert sorted(os.listdir(work)) == ["start"], f"left beside C:: {os.listdir(work)}"

        # Asked for, the host root is C:, and an absolute path on it reaches
        # the scratch folder by its full host path.
        root_env = dict(env, QVX_DRIVE_C="/")
        install(build, work, "C:" + work.replace("/", "\\") + "\\ABS", root_env)
        check_installed(os.path.join(work, "ABS"), staged)
    finally:
        shutil.rmtree(work, ignore_errors=True)
        if os.path.isdir(at_root):
            shutil.rmtree(at_root, ignore_errors=True)
    print("C: is the start folder by default, the host root only when asked for")
    return 0


if __name__ == "__main__":
    sys.exit(main())
