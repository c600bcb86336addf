#!/usr/bin/env python3
"""Copies a text file as a DOS text file: CR LF line ends, characters outside ASCII
replaced by their nearest ASCII form (or '?'), tabs kept."""
import sys
import unicodedata

REPLACE = {'\u2014': '--', '\u2013': '-', '\u2018': "'", '\u2019': "'", '\u201c': '"',
           '\u201d': '"', '\u2026': '...', '\u00d7': 'x', '\u2192': '->', '\u2264': '<=',
           '\u2265': '>='}


def ascii_of(c):
    if ord(c) < 128:
        return c
    if c in REPLACE:
        return REPLACE[c]
    plain = unicodedata.normalize('NFKD', c).encode('ascii', 'ignore').decode()
    return plain or '?'


def main(source, target):
    with open(source, encoding='utf-8') as f:
        lines = f.read().splitlines()
    with open(target, 'wb') as f:
        for line in lines:
            f.write(''.join(ascii_of(c) for c in line).encode('ascii') + b'\r\n')


main(sys.argv[1], sys.argv[2])
