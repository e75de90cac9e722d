#!/usr/bin/python3
"""Renders a 4000-byte screen picture to a PNG as a VGA shows it in 80x25
colour text mode: 8x16 glyphs from the console fonts that Debian's
console-setup-linux package installs, the 16 text colours from the standard
VGA palette. Only the standard library is used.

    render_png.py SCREEN_BIN OUTPUT_PNG           write the PNG
    render_png.py --check SCREEN_BIN EXISTING_PNG exit 1 when the PNG is stale

Exits 77 when no font is installed, so a test can report itself skipped.
"""
import argparse
import gzip
import os
import struct
import sys
import zlib

FONT_DIR = "/usr/share/consolefonts"
# The first font that has a glyph wins; the second fills in the pictographs
# and the half blocks that the first lacks.
FONTS = ["Uni2-VGA16.psf.gz", "FullGreek-VGA16.psf.gz"]

COLUMNS, ROWS, CELL_W, CELL_H = 80, 25, 8, 16

# The glyphs of codes 1 to 31 and 127, which code page 437 shows as pictures.
LOW_GLYPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
# Other spellings of a few glyphs that fonts carry under another code point.
ALTERNATES = {"►": "▶", "◄": "◀", "■": "▮"}

# The 16 text colours as the standard palette holds them: six-bit DAC values.
TEXT_COLOURS = [
    (0, 0, 0), (0, 0, 42), (0, 42, 0), (0, 42, 42),
    (42, 0, 0), (42, 0, 42), (42, 21, 0), (42, 42, 42),
    (21, 21, 21), (21, 21, 63), (21, 63, 21), (21, 63, 63),
    (63, 21, 21), (63, 21, 63), (63, 63, 21), (63, 63, 63),
]


def cp437_character(code):
    if code == 0 or code == 255:
        return " "
    if code < 32:
        return LOW_GLYPHS[code - 1]
    if code == 127:
        return "⌂"
    return bytes([code]).decode("cp437")


def load_psf(path):
    """The glyph bitmaps of a PSF1 or PSF2 font and its Unicode map."""
    data = gzip.open(path).read() if path.endswith(".gz") else open(path, "rb").read()
    mapping = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
        if mode & 2:
            table = data[4 + count * height:]
            glyph = 0
            for (value,) in struct.iter_unpack("<H", table[:len(table) // 2 * 2]):
                if value == 0xFFFF:
                    glyph += 1
                elif value != 0xFFFE:
                    mapping.setdefault(chr(value), glyph)
        return height, glyphs, mapping
    magic, _, header, flags, count, size, height, width = struct.unpack("<8I", data[:32])
    if magic != 0x864AB572 or width != 8:
        raise ValueError(f"{path}: not an 8-pixel-wide PSF font")
    glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
    if flags & 1:
        table, glyph, at = data[header + count * size:], 0, 0
        while at < len(table) and glyph < count:
            lead = table[at]
            if lead == 0xFF:
                glyph, at = glyph + 1, at + 1
            elif lead == 0xFE:
                at += 1
            else:
                length = 1 if lead < 0x80 else 2 if lead < 0xE0 else 3 if lead < 0xF0 else 4
                mapping.setdefault(table[at:at + length].decode("utf-8"), glyph)
                at += length
    return height, glyphs, mapping


def glyph_table(font_paths):
    fonts = [load_psf(p) for p in font_paths]
    table = []
    for code in range(256):
        character = cp437_character(code)
        bitmap = None
        for height, glyphs, mapping in fonts:
            for spelling in (character, ALTERNATES.get(character)):
                if height == CELL_H and spelling in mapping:
                    bitmap = glyphs[mapping[spelling]]
                    break
            if bitmap:
                break
        if bitmap is None:
            raise SystemExit(f"render_png: no font has a glyph for code {code} ({character!r})")
        table.append(bitmap)
    return table


def render(picture, glyphs):
    """The rows of palette indices, each behind its PNG filter byte."""
    rows = []
    for y in range(ROWS * CELL_H):
        row, line = bytearray(b"\0"), y % CELL_H
        for column in range(COLUMNS):
            at = 2 * ((y // CELL_H) * COLUMNS + column)
            code, attribute = picture[at], picture[at + 1]
            foreground, background = attribute & 15, (attribute >> 4) & 7
            bits = glyphs[code][line]
            row += bytes(foreground if bits & (0x80 >> x) else background for x in range(CELL_W))
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


def png_parts(pixels):
    header = struct.pack(">IIBBBBB", COLUMNS * CELL_W, ROWS * CELL_H, 8, 3, 0, 0, 0)
    palette = b"".join(bytes(round(v * 255 / 63) for v in rgb) for rgb in TEXT_COLOURS)
    return header, palette, pixels


def write_png(path, pixels):
    header, palette, raw = png_parts(pixels)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette)
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)


def read_png(path):
    """IHDR, PLTE and the decompressed image data of a PNG."""
    data = open(path, "rb").read()
    at, parts, idat = 8, {}, b""
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, payload = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IDAT":
            idat += payload
        else:
            parts[kind] = payload
        at += 12 + length
    return parts.get(b"IHDR"), parts.get(b"PLTE"), zlib.decompress(idat)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--check", action="store_true", help="compare with an existing PNG instead of writing")
    parser.add_argument("--font", action="append", help="a PSF font to take glyphs from (repeatable)")
    parser.add_argument("screen")
    parser.add_argument("png")
    args = parser.parse_args()

    fonts = args.font or [os.path.join(FONT_DIR, f) for f in FONTS]
    missing = [f for f in fonts if not os.path.exists(f)]
    if missing:
        print(f"render_png: font not installed: {', '.join(missing)} (Debian: console-setup-linux)")
        return 77
    picture = open(args.screen, "rb").read()
    if len(picture) != COLUMNS * ROWS * 2:
        print(f"render_png: {args.screen} holds {len(picture)} bytes, not 4000")
        return 1
    pixels = render(picture, glyph_table(fonts))
    if args.check:
        if not os.path.exists(args.png) or read_png(args.png) != png_parts(pixels):
            print(f"render_png: {args.png} does not show {args.screen}; run "
                  f"/usr/bin/python3 tools/qvx-art/render_png.py {args.screen} {args.png} "
                  f"(make docs makes all of the README's pictures again)")
            return 1
        return 0
    write_png(args.png, pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
