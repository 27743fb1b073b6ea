#!/usr/bin/env python3
"""Finishes rendered PNGs for the device: dithers colours to RGB565 and
re-encodes compactly.

The application keeps decoded pictures at 16 bits per pixel (5 bits red,
6 green, 5 blue, the low bits cut off), so smooth gradients would show
bands. An ordered 4 x 4 dither, aligned to screen coordinates (an image
named with its place is dithered as it lies on the screen, so that the
crops of the main screen match the background pixel for pixel), turns the
bands into a fine even texture. Each channel is stored with its top bits
repeated into the low bits, so desktop viewers show the full range.
Opaque images are written as RGB (colour type 2), the others as RGBA
(colour type 6); fully transparent pixels become 0.

    finish.py RES_DIR NAME...     (names without .png)
"""
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
import pngio  # noqa: E402

BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dither(v, bits, t):
    step = 256 >> bits
    d = min((v * 16 + t * step + step // 2) // (16 * step) * step, 256 - step)
    return d | (d >> bits)


def origin(name, w, h):
    nums = [int(n) for n in re.findall(r'-?\d+', name)]
    if len(nums) in (4, 5) and nums[-2:] == [w, h]:
        return nums[-4], nums[-3]
    return 0, 0


def finish(path, name):
    w, h, rows = pngio.read(path)
    ox, oy = origin(name, w, h)
    out = []
    opaque = True
    for y, row in enumerate(rows):
        line = []
        for x, (r, g, b, a) in enumerate(row):
            if a == 0:
                line.append((0, 0, 0, 0))
                opaque = False
                continue
            if a != 255:
                opaque = False
            t = BAYER[(oy + y) & 3][(ox + x) & 3]
            line.append((dither(r, 5, t), dither(g, 6, t), dither(b, 5, t), a))
        out.append(line)
    pngio.write(path, w, h, out, rgb=opaque)


def main():
    res = sys.argv[1]
    for name in sys.argv[2:]:
        finish(os.path.join(res, name + '.png'), name)


if __name__ == '__main__':
    main()
