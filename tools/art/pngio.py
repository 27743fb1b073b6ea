"""Minimal PNG reading and writing with the Python standard library.

Reads the subset the application's decoder accepts (8-bit, non-interlaced,
colour types 2, 3 and 6) and writes 8-bit RGBA. Pixels are lists of
(r, g, b, a) rows; used by the art checks and the preview composer.
"""
import struct
import zlib


class PngError(Exception):
    pass


def read_header(path):
    """Returns (width, height, bit_depth, colour_type, interlace)."""
    with open(path, 'rb') as f:
        data = f.read(33)
    if data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        raise PngError(path + ': not a PNG file')
    w, h, depth, ctype, _comp, _filt, inter = struct.unpack('>IIBBBBB', data[16:29])
    return w, h, depth, ctype, inter


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read(path):
    """Decodes a PNG into (width, height, rows of RGBA tuples)."""
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise PngError(path + ': not a PNG file')
    pos, idat, palette, trns = 8, [], None, None
    w = h = depth = ctype = inter = None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            w, h, depth, ctype, _c, _f, inter = struct.unpack('>IIBBBBB', body)
        elif kind == b'PLTE':
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b'tRNS':
            trns = body
        elif kind == b'IDAT':
            idat.append(body)
        elif kind == b'IEND':
            break
    if depth != 8 or inter != 0 or ctype not in (2, 3, 6):
        raise PngError('%s: unsupported PNG (depth %s, colour type %s, interlace %s)'
                       % (path, depth, ctype, inter))
    bpp = {2: 3, 3: 1, 6: 4}[ctype]
    raw = zlib.decompress(b''.join(idat))
    stride = w * bpp
    prev = bytearray(stride)
    rows = []
    for y in range(h):
        ftype = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 255
            elif ftype == 2:
                line[i] = (line[i] + b) & 255
            elif ftype == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 255
            elif ftype == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 255
        prev = line
        if ctype == 6:
            row = [tuple(line[i:i + 4]) for i in range(0, stride, 4)]
        elif ctype == 2:
            row = [tuple(line[i:i + 3]) + (255,) for i in range(0, stride, 3)]
        else:
            row = []
            for i in line:
                alpha = trns[i] if trns is not None and i < len(trns) else 255
                row.append(palette[i] + (alpha,))
        rows.append(row)
    return w, h, rows


def _filtered(line, prev, bpp):
    """The row with the filter whose output has the smallest sum of
    absolute values (the usual heuristic), preceded by the filter byte."""
    best = None
    n = len(line)
    for ftype in range(5):
        out = bytearray(n + 1)
        out[0] = ftype
        total = 0
        for i in range(n):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            if ftype == 0:
                pred = 0
            elif ftype == 1:
                pred = a
            elif ftype == 2:
                pred = b
            elif ftype == 3:
                pred = (a + b) >> 1
            else:
                pred = _paeth(a, b, prev[i - bpp] if i >= bpp else 0)
            v = (line[i] - pred) & 255
            out[i + 1] = v
            total += v if v < 128 else 256 - v
        if best is None or total < best[0]:
            best = (total, out)
    return best[1]


def write(path, w, h, rows, rgb=False):
    """Writes RGBA rows as an 8-bit, non-interlaced PNG: colour type 6, or
    colour type 2 (alpha dropped) when rgb is set. Rows are filtered
    adaptively and compressed at zlib's highest level."""
    bpp = 3 if rgb else 4
    raw = bytearray()
    prev = bytearray(w * bpp)
    for row in rows:
        line = bytearray()
        for px in row:
            line.extend(px[:bpp])
        raw.extend(_filtered(line, prev, bpp))
        prev = line

    def chunk(kind, body):
        return (struct.pack('>I', len(body)) + kind + body
                + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2 if rgb else 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(bytes(raw), 9)))
        f.write(chunk(b'IEND', b''))
