#!/usr/bin/env python3
"""Every answer a program gives on standard output is either taken or said
lost: with standard output on a full device (/dev/full), each command that
answers there ends with code 1 and a line on standard error, never with 0
and its answer gone."""
import os
import subprocess
import sys
import tempfile

build = sys.argv[1]
installer = os.path.join(build, "qvx-install")
pack = os.path.join(build, "tools", "qvx-pack", "qvx-pack")
art = os.path.join(build, "tools", "qvx-art", "qvx-art")
viewer = os.path.join(build, "tools", "qvx-info", "qvx-info")

commands = [
    [installer, "--help"],
    [installer, "--version"],
    [installer, "--list"],
    [installer, "--check"],
    [viewer, "--help"],
    [pack, "--help"],
    [pack, "--version"],
    [pack, "list", installer],
    [pack, "check", installer],
    [pack, "build", "--help"],
    [art, "--help"],
]

failures = []
with tempfile.TemporaryDirectory() as scratch, open("/dev/full", "wb") as full:
    for command in commands:
        shown = " ".join([os.path.basename(command[0])] + command[1:]).replace(build + "/", "")
        run = subprocess.run(command, stdout=full, stderr=subprocess.PIPE, cwd=scratch, timeout=60)
        err = run.stderr.decode(errors="replace")
        if run.returncode != 1 or "cannot write standard output" not in err:
            failures.append(f"{shown}: exit {run.returncode}, standard error {err!r}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
