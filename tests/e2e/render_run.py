#!/usr/bin/python3
"""Renders the screens of a whole run to PNG pictures for the README: runs
install_in_terminal.py with snapshots, turns each screen dump into the
4000-byte screen form and draws it with tools/qvx-art/render_png.py.

    render_run.py BUILD_DIR OUTPUT_DIR        (docs/ in the sources; make docs)

With --check, the pictures already in OUTPUT_DIR are compared with those the
run makes, pixel by pixel, and each that differs is named (exit code 1); a
run-*.png that the run no longer makes counts as differing too:

    render_run.py --check BUILD_DIR DOCS_DIR

A screen dump written by QVX_SCREEN_DUMP can be drawn alone:

    render_run.py --dump DUMP_FILE OUTPUT_PNG"""
import argparse
import importlib.util
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.dirname(os.path.dirname(HERE))
RENDERER = os.path.join(SOURCES, "tools", "qvx-art", "render_png.py")


def load_renderer():
    spec = importlib.util.spec_from_file_location("render_png", RENDERER)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def dump_to_picture(text, renderer):
    """The 4000 bytes of a screen dump: each glyph back to its code page 437
    code, each attribute from its hex digits."""
    codes = {}
    for code in range(255, -1, -1):
        codes.setdefault(renderer.cp437_character(code), code)
    codes[" "] = 32
    lines = text.split("\n")
    picture = bytearray()
    for row in range(25):
        glyphs, attributes = lines[row], lines[25 + row]
        if len(glyphs) != 80 or len(attributes) != 160:
            raise SystemExit(f"render_run: row {row + 1} of the dump is not 80 cells")
        for column in range(80):
            picture.append(codes.get(glyphs[column], ord("?")))
            picture.append(int(attributes[2 * column:2 * column + 2], 16))
    return bytes(picture)


def render_dump(dump_path, png_path, renderer, check=False):
    """Draws the dump into the PNG, or with check compares it with the PNG:
    render_png.py's exit code."""
    with open(dump_path, encoding="utf-8") as f:
        picture = dump_to_picture(f.read(), renderer)
    with tempfile.NamedTemporaryFile(suffix=".bin") as screen:
        screen.write(picture)
        screen.flush()
        options = ["--check"] if check else []
        code = subprocess.call([sys.executable, RENDERER] + options + [screen.name, png_path],
                               stdout=subprocess.DEVNULL if check else None)
    if code != 0 and not (check and code == 1):
        raise SystemExit(code)
    return code


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dump", action="store_true", help="draw one screen dump")
    parser.add_argument("--check", action="store_true", help="compare with the pictures in the folder")
    parser.add_argument("source", help="the build directory, or with --dump the dump file")
    parser.add_argument("output", help="the folder for the pictures, or with --dump the PNG")
    args = parser.parse_args()
    renderer = load_renderer()
    if args.dump:
        render_dump(args.source, args.output, renderer)
        return 0
    with tempfile.TemporaryDirectory() as snapshots:
        code = subprocess.call([sys.executable, os.path.join(HERE, "install_in_terminal.py"), args.source,
                                "--snapshots", snapshots])
        if code != 0:
            return code
        made = sorted(name[:-len(".txt")] + ".png" for name in os.listdir(snapshots))
        if args.check:
            stale = [png for png in made
                     if render_dump(os.path.join(snapshots, png[:-4] + ".txt"), os.path.join(args.output, png),
                                    renderer, check=True) != 0]
            stale += sorted(set(f for f in os.listdir(args.output) if f.startswith("run-") and f.endswith(".png"))
                            - set(made))
            if stale:
                print(f"differ from a run of the installer: {', '.join(stale)}; make them again with make docs")
                return 1
            print(f"{', '.join(made)} show a run of the installer")
            return 0
        os.makedirs(args.output, exist_ok=True)
        for png in made:
            render_dump(os.path.join(snapshots, png[:-4] + ".txt"), os.path.join(args.output, png), renderer)
            print(f"wrote {os.path.join(args.output, png)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
