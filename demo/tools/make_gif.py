#!/usr/bin/env python3
"""Writes the demo's GIF picture: a landscape of 320 x 180 pixels in the 16 EGA colours,
stored as drawing programs store such pictures, with a 256-entry colour table (the 16
colours, then black) and LZW-compressed 8-bit codes."""
import math
import struct
import sys

W, H = 320, 180
EGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
BLUE, GREEN, CYAN, RED, BROWN, GREY, DARK, LBLUE, LGREEN, LCYAN, YELLOW, WHITE = \
    1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 14, 15


def pixel(x, y):
    if x in (0, W - 1) or y in (0, H - 1):
        return WHITE  # a frame
    ridge = 95 - 35 * abs(math.sin(x / 40.0)) - 12 * math.sin(x / 13.0)
    snow = ridge + 8
    sun = math.hypot(x - 250, y - 40)
    if y < ridge:
        if sun < 18:
            return YELLOW
        if sun < 22 and (x + y) % 2:
            return YELLOW
        return LBLUE if y < 50 else LCYAN
    if y < snow and ridge < 75:
        return WHITE
    if y < 120:
        return GREY if (x // 3 + y // 2) % 5 else DARK
    if y < 140:
        tree = (x % 24) - 12
        return GREEN if abs(tree) < (y - 120) // 2 + 1 else LGREEN
    if y < 150:
        return BROWN
    return BLUE if (x // 6 + y // 3) % 4 else CYAN


def lzw(pixels, min_size=8):
    """GIF's variable-length LZW: codes from min_size + 1 bits up to 12, a clear code at
    the start and whenever the table is full."""
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, bits, nbits = bytearray(), 0, 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    size, next_code = min_size + 1, end + 1
    emit(clear, size)
    run = (pixels[0],)
    for p in pixels[1:]:
        longer = run + (p,)
        if longer in table:
            run = longer
            continue
        emit(table[run], size)
        if next_code < 4096:
            table[longer] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table = {(i,): i for i in range(clear)}
            size, next_code = min_size + 1, end + 1
        run = (p,)
    emit(table[run], size)
    emit(end, size)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def main(path):
    pixels = [pixel(x, y) for y in range(H) for x in range(W)]
    table = EGA + [(0, 0, 0)] * 240
    data = lzw(pixels)
    gif = b'GIF89a' + struct.pack('<HHBBB', W, H, 0xF7, 0, 0)
    gif += bytes(c for rgb in table for c in rgb)
    gif += b',' + struct.pack('<HHHHB', 0, 0, W, H, 0) + bytes([8])
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        gif += bytes([len(chunk)]) + chunk
    gif += b'\x00;'
    with open(path, 'wb') as f:
        f.write(gif)


main(sys.argv[1])
