#!/usr/bin/env python3
"""Writes game/data/dev/anim_tester.png: three 32 x 32 cells side by side, red, green and
blue, opaque; the image of the animated-sprite tester "data/dev/anim_tester.xml".
Standard library only. Run from the repository root; the output is checked in."""
import struct
import zlib

CELL = 32
COLOURS = [(255, 0, 0), (0, 255, 0), (0, 0, 255)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    width, height = CELL * len(COLOURS), CELL
    rows = b""
    for _ in range(height):
        rows += b"\0" + b"".join(bytes(c) * CELL for c in COLOURS)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open("game/data/dev/anim_tester.png", "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main()
