#!/usr/bin/env python3
"""Writes the pictures that authors' tools make of a 16-colour drawing, into the folder
given: 64 x 32 pixels, the left half EGA blue, the right half EGA red.

pillow.gif, pillow.pcx   Pillow, a 256-entry table: the 16 EGA colours, then black;
                         the pixels use indices 1 and 4
magick.gif, magick.pcx   ImageMagick's convert, from pillow.pcx (the same table)
moved.gif                Pillow, the EGA colours at indices 100 to 115, and a black
                         frame of index 0
moved-nozero.gif         as moved.gif without the frame: index 0 is not used
"""
import subprocess
import sys

from PIL import Image

EGA = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
       (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
       (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]


def picture(base, frame):
    im = Image.new('P', (64, 32))
    for y in range(32):
        for x in range(64):
            on_frame = frame and (x in (0, 63) or y in (0, 31))
            im.putpixel((x, y), 0 if on_frame else base + (1 if x < 32 else 4))
    table = [(0, 0, 0)] * 256
    table[base:base + 16] = EGA
    im.putpalette([c for rgb in table for c in rgb])
    return im


def main(folder, convert):
    plain = picture(0, False)
    plain.save(f'{folder}/pillow.gif', optimize=False)
    plain.save(f'{folder}/pillow.pcx')
    for kind in ('gif', 'pcx'):
        subprocess.run([convert, f'{folder}/pillow.pcx', f'{folder}/magick.{kind}'], check=True)
    picture(100, True).save(f'{folder}/moved.gif', optimize=False)
    picture(100, False).save(f'{folder}/moved-nozero.gif', optimize=False)


main(sys.argv[1], sys.argv[2])
