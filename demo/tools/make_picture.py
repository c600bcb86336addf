#!/usr/bin/env python3
"""Writes the demo's picture: a 16-colour PCX (four bit planes, run-length coded) of
coloured rings, 160 x 120 pixels, with the standard EGA colours in its header palette."""
import math
import struct
import sys

W, H = 160, 120
EGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def pixel(x, y):
    if 6 <= x <= 14 and 20 <= y <= 100 - (x - 6) * 4:
        return 14  # a yellow flag on the left, so that the mirrored copy shows
    d = math.hypot(x - W / 2, (y - H / 2) * 1.3)
    if d > 58:
        return 1 if (x // 8 + y // 8) % 2 else 0
    return 15 - int(d // 4) % 15


def rle(row):
    out, i = bytearray(), 0
    while i < len(row):
        n = 1
        while i + n < len(row) and row[i + n] == row[i] and n < 63:
            n += 1
        if n > 1 or row[i] >= 0xC0:
            out += bytes([0xC0 | n, row[i]])
        else:
            out.append(row[i])
        i += n
    return out


def main(path):
    bpl = (W + 7) // 8 + ((W + 7) // 8) % 2
    header = struct.pack('<BBBBHHHHHH', 10, 5, 1, 1, 0, 0, W - 1, H - 1, 75, 75)
    header += bytes(c for rgb in EGA for c in rgb)
    header += struct.pack('<BBHH', 0, 4, bpl, 1)
    header += bytes(128 - len(header))
    data = bytearray()
    for y in range(H):
        for plane in range(4):
            row = bytearray(bpl)
            for x in range(W):
                if pixel(x, y) >> plane & 1:
                    row[x // 8] |= 0x80 >> (x % 8)
            data += rle(row)
    with open(path, 'wb') as f:
        f.write(header + data)


main(sys.argv[1])
