#!/usr/bin/env python3
"""Checks the pictures in Res/: every expected image is there, has the size
that its name (or the table below) gives, is in the PNG subset that the
application's decoder reads, and the images that must be opaque are.
Rewrites a file as 8-bit RGBA, non-interlaced, when it is not."""
import os
import re
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
import pngio  # noqa: E402

PLACED = [
    'background_0_0_240_320', 'mic_led_0_192_83_86', 'mic_overlay_13_151_49_42',
    'wheels_overlay_175_179_57_14', 'play_154_212_35_23', 'record_155_213_51_27',
    'stop_195_226_29_21', 'wheels_15_176_179_64_32', 'wheels_30_176_179_64_32',
    'wheels_45_176_179_64_32', 'wheels_60_176_179_64_32', 'wheels_75_176_179_64_32',
    'no_effect_73_45_94_148', 'robot_64_43_103_150', 'backwards_73_48_94_145',
    'high_pitch_70_81_97_112', 'low_pitch_70_47_114_146', 'fast_talker_73_67_94_126',
    'drunk_73_97_94_96', 'intonation_73_52_94_141',
]
# Images whose names carry no size.
SIZED = {
    'arrow_left_white': (20, 22), 'arrow_right_white': (20, 22), 'arrow_right_black': (20, 22),
    'focus_bar_x5y5': (11, 11), 'footer_bg_x0y15': (240, 32), 'menu_bg_x16y16': (33, 33),
    'splash_top': (240, 248), 'splash_eu': (240, 72),
}
# Painted over themselves or copied as they are: must have no transparency.
OPAQUE = {
    'background_0_0_240_320', 'mic_led_0_192_83_86', 'play_154_212_35_23',
    'record_155_213_51_27', 'stop_195_226_29_21', 'footer_bg_x0y15', 'splash_top', 'splash_eu',
    'wheels_15_176_179_64_32', 'wheels_30_176_179_64_32', 'wheels_45_176_179_64_32',
    'wheels_60_176_179_64_32', 'wheels_75_176_179_64_32',
}


def expected_size(name):
    if name in SIZED:
        return SIZED[name]
    nums = [int(n) for n in re.findall(r'-?\d+', name)]
    return nums[-2], nums[-1]


def main():
    res = sys.argv[1]
    bad = 0
    total = 0
    for name in PLACED + sorted(SIZED):
        path = os.path.join(res, name + '.png')
        if not os.path.exists(path):
            print('MISSING', path)
            bad += 1
            continue
        w, h, depth, ctype, inter = pngio.read_header(path)
        if depth != 8 or ctype not in (2, 3, 6) or inter != 0:
            pw, ph, rows = pngio.read(path) if depth == 8 and inter == 0 else (None, None, None)
            if rows is None:
                print('UNSUPPORTED', path, depth, ctype, inter)
                bad += 1
                continue
            pngio.write(path, pw, ph, rows)
            print('rewritten as 8-bit RGBA:', name)
        _, _, rows = pngio.read(path)
        want = expected_size(name)
        if (w, h) != want:
            print('SIZE', name, '%dx%d, wants %dx%d' % (w, h, want[0], want[1]))
            bad += 1
        if name in OPAQUE and any(px[3] != 255 for row in rows for px in row):
            print('NOT OPAQUE', name)
            bad += 1
        size = os.path.getsize(path)
        total += size
        print('%-32s %3d x %3d  %6d bytes' % (name + '.png', w, h, size))
    print('%d images, %d bytes' % (len(PLACED) + len(SIZED), total))
    if bad:
        print('%d problem(s)' % bad)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
