#!/usr/bin/env python3
"""Composes sample screens from the pictures in Res/ for a look at the design.

The images are placed the way the application places them: by the x_y_w_h
numbers in their names, nine-patch images stretched at the column and row of
their xNyM names. Labels are rendered with rsvg-convert in DejaVu Sans (the
application uses its own bitmap fonts, so the text is only an indication).

    tools/art/preview.py [OUTDIR]      (default: build/art)

writes screens.png (play, a frame of the slide to the next effect, recording,
options menu, splash) and effects.png
(the play screen with each of the eight effects), both at twice the size.
"""
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
import pngio  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RES = os.path.join(ROOT, 'Res')
W, H = 240, 320

EFFECTS = [
    ('No effect', 'no_effect_73_45_94_148.png'),
    ('Robot', 'robot_64_43_103_150.png'),
    ('Backwards', 'backwards_73_48_94_145.png'),
    ('High pitch', 'high_pitch_70_81_97_112.png'),
    ('Low pitch', 'low_pitch_70_47_114_146.png'),
    ('Fast talker', 'fast_talker_73_67_94_126.png'),
    ('Drunk', 'drunk_73_97_94_96.png'),
    ('Intonation flip', 'intonation_73_52_94_141.png'),
]


class Image:
    def __init__(self, w, h, rows=None, fill=(0, 0, 0, 255)):
        self.w, self.h = w, h
        self.rows = rows if rows is not None else [[fill] * w for _ in range(h)]

    def crop(self, x, y, w, h):
        return Image(w, h, [row[x:x + w] for row in self.rows[y:y + h]])


_cache = {}


def load(name):
    if name not in _cache:
        w, h, rows = pngio.read(os.path.join(RES, name))
        _cache[name] = Image(w, h, rows)
    return _cache[name]


def place(name):
    """The screen place that the numbers in an image name give, or (0, 0)."""
    img = load(name)
    nums = [int(n) for n in re.findall(r'-?\d+', name)][:8]
    if len(nums) in (4, 5) and nums[-2:] == [img.w, img.h]:
        return nums[-4], nums[-3]
    return 0, 0


def blend(dst, src, x, y, clip=None, opacity=255):
    cx1, cy1, cx2, cy2 = clip or (0, 0, dst.w, dst.h)
    for sy in range(src.h):
        ty = y + sy
        if ty < max(0, cy1) or ty >= min(dst.h, cy2):
            continue
        drow, srow = dst.rows[ty], src.rows[sy]
        for sx in range(src.w):
            tx = x + sx
            if tx < max(0, cx1) or tx >= min(dst.w, cx2):
                continue
            r, g, b, a = srow[sx]
            a = a * opacity // 255
            if a == 0:
                continue
            if a == 255:
                drow[tx] = (r, g, b, 255)
            else:
                dr, dg, db, da = drow[tx]
                drow[tx] = ((r * a + dr * (255 - a)) // 255, (g * a + dg * (255 - a)) // 255,
                            (b * a + db * (255 - a)) // 255, 255)


def paint(dst, name, clip=None, at=None):
    x, y = at if at else place(name)
    blend(dst, load(name), x, y, clip)


def stretch(dst, name, x, y, w, h):
    """Nine-patch painting: corners as they are, edges from the stretch
    column and row, the centre from the pixel where they cross."""
    img = load(name)
    nums = [int(n) for n in re.findall(r'-?\d+', name)][:2]
    if len(nums) == 2 and 0 <= nums[0] < img.w and 0 <= nums[1] < img.h:
        sc, sr = nums
    else:
        sc, sr = img.w >> 1, img.h >> 1
    w, h = max(w, img.w), max(h, img.h)

    def src_x(i):
        if i < sc:
            return i
        if i < w - (img.w - 1 - sc):
            return sc
        return i - (w - img.w)

    def src_y(j):
        if j < sr:
            return j
        if j < h - (img.h - 1 - sr):
            return sr
        return j - (h - img.h)
    rows = [[img.rows[src_y(j)][src_x(i)] for i in range(w)] for j in range(h)]
    blend(dst, Image(w, h, rows), x, y)


def fill(dst, x, y, w, h, argb):
    a, r, g, b = (argb >> 24) & 255, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255
    blend(dst, Image(w, h, fill=(r, g, b, a)), x, y)


_labels = {}


def label(text, size, colour='#ffffff', bold=True):
    """Renders one line of text with rsvg-convert; the image is cropped to
    the ink's width and has the font's line height."""
    key = (text, size, colour, bold)
    if key not in _labels:
        esc = text.replace('&', '&amp;').replace('<', '&lt;')
        lh = size + size // 3
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="400" height="%d">'
               '<text x="0" y="%d" font-family="DejaVu Sans" font-size="%d" font-weight="%s" '
               'fill="%s">%s</text></svg>' % (lh, size, size, 'bold' if bold else 'normal', colour, esc))
        png = subprocess.run(['rsvg-convert', '-f', 'png'], input=svg.encode(), check=True,
                             capture_output=True).stdout
        tmp = os.path.join(OUT, '.label.png')
        with open(tmp, 'wb') as f:
            f.write(png)
        w, h, rows = pngio.read(tmp)
        os.remove(tmp)
        used = [x for x in range(w) if any(rows[y][x][3] for y in range(h))]
        right = (used[-1] + 1) if used else 1
        _labels[key] = Image(right, h, [r[:right] for r in rows])
    return _labels[key]


def softkeys(scr, left, middle, right, pressed=None):
    paint(scr, 'background_0_0_240_320.png', clip=(0, 288, 240, 320))
    stretch(scr, 'footer_bg_x0y15.png', 0, 288, 240, 32)
    for text, key in ((left, 'l'), (middle, 'm'), (right, 'r')):
        if not text:
            continue
        lab = label(text, 13 if key == 'm' else 11, '#808080' if pressed == key else '#ffffff')
        if key == 'l':
            blend(scr, lab, 8, 288 + 10)
        elif key == 'r':
            blend(scr, lab, 239 - 8 - lab.w, 288 + 10)
        else:
            blend(scr, lab, 119 - (lab.w >> 1), 288 + 8)


def header(scr, name, arrows=True):
    paint(scr, 'background_0_0_240_320.png', clip=(0, 0, 240, 26))
    if arrows:
        paint(scr, 'arrow_left_white.png', at=(8, 2))
        right = load('arrow_right_white.png')
        paint(scr, 'arrow_right_white.png', at=(232 - right.w, 2))
    if name:
        lab = label(name, 13)
        blend(scr, lab, 120 - (lab.w >> 1), 6)


def play_screen(fx):
    scr = Image(W, H)
    paint(scr, 'background_0_0_240_320.png')
    softkeys(scr, 'Options', 'Play', 'Quit')
    header(scr, EFFECTS[fx][0])
    paint(scr, EFFECTS[fx][1])
    return scr


def recording_screen():
    scr = Image(W, H)
    paint(scr, 'background_0_0_240_320.png')
    paint(scr, EFFECTS[1][1])
    header(scr, None, arrows=False)
    stretch(scr, 'menu_bg_x16y16.png', 10, 75, 220, 100)
    lab = label('Recording...', 13)
    blend(scr, lab, 120 - (lab.w >> 1), 125 - 20 - (lab.h >> 1))
    fill(scr, 30, 120, 180, 24, 0xFF000000)
    fill(scr, 32, 122, (176 * 400 + 512) >> 10, 20, 0xFF404040)
    paint(scr, 'mic_led_0_192_83_86.png')
    for _ in range(20):  # painted again at every step
        paint(scr, 'record_155_213_51_27.png')
    paint(scr, 'wheels_30_176_179_64_32.png')
    softkeys(scr, None, 'Stop', None)
    return scr


def options_screen():
    scr = Image(W, H)
    paint(scr, 'background_0_0_240_320.png')
    paint(scr, EFFECTS[0][1])
    items = ['Record', 'Help', 'Language']
    rh = 15
    n = len(items)
    my = H - 32 - ((rh + 12) * n + 23)
    stretch(scr, 'menu_bg_x16y16.png', 0, my, W - 20, (rh + 12) * n + 23)
    stretch(scr, 'focus_bar_x5y5.png', 10, my + 10, W - 40, rh + 14)
    for i, text in enumerate(items):
        lab = label(text, 13, '#ffffff' if i else '#000000')
        blend(scr, lab, 20, my + 16 + (rh + 12) * i)
    softkeys(scr, None, 'Select', 'Back', pressed='m')
    return scr


def slide_screen(cur, nxt, left, t):
    """One frame of the blurred slide between two effect pictures, made the
    way the scroller makes it: 16-pixel column averages of a 480-pixel band,
    blurred, stretched back and laid over the background; the overlays of
    the microphone and the deck go on top."""
    top, height, sw = 26, 167, (W >> 3) + 1
    strip = [[[0, 0, 0, 0] for _ in range(sw)] for _ in range(height)]
    for fx, base in ((cur, W if left else 0), (nxt, 0 if left else W)):
        name = EFFECTS[fx][1]
        img = load(name)
        px, py = place(name)
        for y in range(img.h):
            for x in range(img.w):
                r, g, b, a = img.rows[y][x]
                cell = strip[py - top + y][(base + px + x) >> 4]
                for c, v in enumerate((r * a // 255, g * a // 255, b * a // 255, a)):
                    cell[c] += v
    strip = [[[(v + 15) // 16 for v in cell] for cell in row] for row in strip]
    for row in strip:  # three smoothing passes per row, per channel
        for c in range(4):
            v = [cell[c] for cell in row]
            for i in range(sw):
                v[i] = (v[i] >> 1) + (v[i - 1 if i else 0] >> 1)
            for i in range(sw - 1, -1, -1):
                v[i] = (v[i] >> 1) + (v[i + 1 if i < sw - 1 else sw - 1] >> 1)
            old = list(v)
            for i in range(sw):
                q = v[i - 1] if i else old[0]
                v[i] = (v[i] >> 1) + (((v[i] >> 1) + (q >> 1)) >> 1)
            for i in range(sw):
                row[i][c] = v[i]
    scr = Image(W, H)
    paint(scr, 'background_0_0_240_320.png')
    bg = load('background_0_0_240_320.png')
    p = 1024 - t if left else t
    start = ((sw // 3) * p >> 10) + sw // 8
    for r in range(height):
        for i in range(start, start + (sw >> 1)):
            a, b = strip[r][i], strip[r][min(i + 1, sw - 1)]
            for k in range(16):
                src = [((16 - k) * a[c] + k * b[c]) // 16 for c in range(4)]
                x, y = 16 * (i - start) + k, top + r
                dst = bg.rows[y][x]
                scr.rows[y][x] = tuple(min(255, src[c] + dst[c] * (256 - src[3]) // 256)
                                       for c in range(3)) + (255,)
    paint(scr, 'mic_overlay_13_151_49_42.png')
    paint(scr, 'wheels_overlay_175_179_57_14.png')
    header(scr, None)
    softkeys(scr, 'Options', 'Play', 'Quit')
    return scr


def splash_screen():
    scr = Image(W, H)
    blend(scr, load('splash_top.png').crop(0, 0, 240, 248), 0, 0)
    blend(scr, load('splash_eu.png').crop(0, 0, 240, 72), 0, 248)
    return scr


def sheet(screens, cols, zoom, gap=8):
    rows_n = (len(screens) + cols - 1) // cols
    sw, sh = (W * zoom + gap) * cols + gap, (H * zoom + gap) * rows_n + gap
    out = [[(90, 90, 90, 255)] * sw for _ in range(sh)]
    for k, scr in enumerate(screens):
        ox = gap + (k % cols) * (W * zoom + gap)
        oy = gap + (k // cols) * (H * zoom + gap)
        for y in range(H):
            line = [px for px in scr.rows[y] for _ in range(zoom)]
            for z in range(zoom):
                out[oy + y * zoom + z][ox:ox + W * zoom] = line
    return sw, sh, out


def main():
    global OUT
    OUT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'build', 'art'))
    os.makedirs(OUT, exist_ok=True)
    screens = [play_screen(0), slide_screen(4, 5, False, 512), recording_screen(), options_screen(),
               splash_screen()]
    pngio.write(os.path.join(OUT, 'screens.png'), *sheet(screens, 5, 2))
    pngio.write(os.path.join(OUT, 'effects.png'), *sheet([play_screen(i) for i in range(8)], 4, 2))
    print(os.path.join(OUT, 'screens.png'))
    print(os.path.join(OUT, 'effects.png'))


if __name__ == '__main__':
    main()
