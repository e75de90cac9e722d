"""The installed tree against the staged package, byte for byte."""
import filecmp
import os


def tree(root):
    """The relative paths of every file and directory below root."""
    found = set()
    for folder, folders, files in os.walk(root):
        for name in folders + files:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def check_installed(destination, staged):
    installed, expected = tree(destination), tree(staged)
    assert installed == expected, f"installed {sorted(installed ^ expected)} differ from the package"
    for path in sorted(expected):
        a, b = os.path.join(destination, path), os.path.join(staged, path)
        if os.path.isfile(b):
            assert filecmp.cmp(a, b, shallow=False), f"{path} differs from the package's file"
