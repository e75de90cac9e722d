#!/usr/bin/python3
"""Renders the screens of a whole run to PNG pictures for the README: runs
install_in_terminal.py with snapshots, turns each screen dump into the
4000-byte screen form and draws it with tools/qvx-art/render_png.py.

    render_run.py BUILD_DIR OUTPUT_DIR        (docs/ in the sources)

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


def render_dump(dump_path, png_path, renderer):
    with open(dump_path, encoding="utf-8") as f:
        picture = dump_to_picture(f.read(), renderer)
    with tempfile.NamedTemporaryFile(suffix=".bin") as screen:
        screen.write(picture)
        screen.flush()
        code = subprocess.call([sys.executable, RENDERER, screen.name, png_path])
    if code != 0:
        raise SystemExit(code)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--dump", action="store_true", help="draw one screen dump")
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
        os.makedirs(args.output, exist_ok=True)
        for name in sorted(os.listdir(snapshots)):
            png = os.path.join(args.output, name[:-len(".txt")] + ".png")
            render_dump(os.path.join(snapshots, name), png, renderer)
            print(f"wrote {png}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
