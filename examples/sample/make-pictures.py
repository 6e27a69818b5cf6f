#!/usr/bin/env python3
"""Writes the sample's pictures (run from anywhere; standard library only):
mask.bmp   the main form's shape: run-length encoded 8-bit bitmap, black outside
splash.png the splash: a rounded card with transparent corners and a soft edge
tray.ico   the tray icon: 32 x 32, 32-bit with alpha
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def mask_bmp(width=400, height=300):
    # Concentric bands inside an ellipse; index 0 (black) is outside the shape.
    palette = [(0, 0, 0)] + [(40 + 12 * i, 90 + 8 * i, 200 - 6 * i) for i in range(15)]
    rows = []
    cx, cy = width / 2, height / 2
    for y in range(height - 1, -1, -1):  # bottom row first
        row = []
        for x in range(width):
            d = math.hypot((x - cx) / (width / 2 - 4), (y - cy) / (height / 2 - 4))
            row.append(0 if d > 1 else 1 + min(14, int(d * 15)))
        rows.append(row)
    bits = bytearray()
    for row in rows:
        x = 0
        while x < width:
            run = 1
            while x + run < width and run < 255 and row[x + run] == row[x]:
                run += 1
            bits += bytes([run, row[x]])
            x += run
        bits += b"\0\0"  # end of line
    bits += b"\0\1"  # end of picture
    table = b"".join(bytes([b, g, r, 0]) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(bits), 2835, 2835,
                       len(palette), 0)
    return b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset) + info + table + bytes(bits)


def rounded_alpha(x, y, width, height, radius):
    dx = max(radius - x - 0.5, 0, x + 0.5 - (width - radius))
    dy = max(radius - y - 0.5, 0, y + 0.5 - (height - radius))
    d = math.hypot(dx, dy) - radius
    return max(0.0, min(1.0, 0.5 - d))


def png(width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def splash_pixel(x, y, width=320, height=200):
    a = rounded_alpha(x, y, width, height, 36)
    edge = min(x, y, width - 1 - x, height - 1 - y)
    if edge < 10:
        a *= 0.55  # a see-through rim
    t = y / height
    r, g, b = int(250 - 120 * t), int(190 - 60 * t), int(60 + 120 * t)
    if 60 <= y < 140 and 40 <= x < 280 and ((x // 20 + y // 20) % 2 == 0):
        r, g, b = 255, 255, 255
    return (r, g, b, int(255 * a))


def tray_ico(size=32):
    pixels = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            a = rounded_alpha(x, y, size, size, 8)
            r, g, b = (230, 80, 30) if (x + y) % 16 < 8 else (250, 200, 40)
            pixels += bytes([b, g, r, int(255 * a)])
    and_mask = bytes(4 * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(and_mask),
                       0, 0, 0, 0)
    image = info + bytes(pixels) + and_mask
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + image


def main():
    outputs = {
        "mask.bmp": mask_bmp(),
        "splash.png": png(320, 200, splash_pixel),
        "tray.ico": tray_ico(),
    }
    for name, data in outputs.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
