#!/usr/bin/env python3
"""Makes the BMP forms ImageMagick does not write from the ones it does (see README.md):
top_down.bmp (24-bit, rows stored top row first), x32.bmp (32-bit BI_RGB whose fourth byte is
zero everywhere, as paint programs write), rle4.bmp (the 4-bit file run-length coded),
colours0.bmp (a palette whose colours-used field is 0), rgb555_plain.bmp (16 bits without
masks) and rle8_delta.bmp (run-length codes that move right and up)."""
import struct

def parts(name):
    d = open(name, 'rb').read()
    off = struct.unpack_from('<I', d, 10)[0]
    hs = struct.unpack_from('<I', d, 14)[0]
    w, h, _, bpp = struct.unpack_from('<iiHH', d, 18)
    return d, off, hs, w, h, bpp

def write(name, header, pixels, height, bpp, compression, palette=b''):
    info = bytearray(header[14:54])
    struct.pack_into('<iHHII', info, 8, height, 1, bpp, compression, len(pixels))
    off = 14 + 40 + len(palette)
    data = bytes(info) + palette + pixels
    open(name, 'wb').write(b'BM' + struct.pack('<IHHI', 14 + len(data), 0, 0, off) + data)

d, off, hs, w, h, bpp = parts('bits24.bmp')
stride = (w * 3 + 3) & ~3
rows = [d[off + y * stride: off + (y + 1) * stride] for y in range(h)]
write('top_down.bmp', d, b''.join(reversed(rows)), -h, 24, 0)
rows32 = []
for r in rows:
    rows32.append(b''.join(r[x * 3: x * 3 + 3] + b'\0' for x in range(w)))
write('x32.bmp', d, b''.join(rows32), h, 32, 0)

d, off, hs, w, h, bpp = parts('bits4.bmp')
palette = d[14 + hs: off]
stride = ((w * 4 + 31) // 32) * 4
out = bytearray()
for y in range(h):
    row = d[off + y * stride: off + (y + 1) * stride]
    idx = [(row[x // 2] >> (4 if x % 2 == 0 else 0)) & 15 for x in range(w)]
    x = 0
    while x < w:
        run = 1
        while x + run < w and idx[x + run] == idx[x] and run < 255:
            run += 1
        if run >= 2:  # an encoded run of one index
            out += bytes([run, idx[x] << 4 | idx[x]])
            x += run
        else:  # an absolute stretch of at least three pixels, padded to a word
            n = min(w - x, 6)
            if n < 3:
                for i in range(n):
                    out += bytes([1, idx[x + i] << 4])
                x += n
                continue
            packed = bytearray()
            for i in range(0, n, 2):
                hi = idx[x + i]
                lo = idx[x + i + 1] if i + 1 < n else 0
                packed.append(hi << 4 | lo)
            if len(packed) % 2:
                packed.append(0)
            out += bytes([0, n]) + packed
            x += n
    out += b'\0\0'
out += b'\0\1'
write('rle4.bmp', d, bytes(out), h, 4, 2, palette)

# colours0.bmp: the 4-bit file with its colours-used field 0, meaning a whole palette of 16.
d = bytearray(open('bits4.bmp', 'rb').read())
struct.pack_into('<I', d, 46, 0)
open('colours0.bmp', 'wb').write(bytes(d))

# rgb555_plain.bmp: the 555 pixels of rgb555.bmp behind a 40-byte header without masks.
d, off, hs, w, h, bpp = parts('rgb555.bmp')
stride = (w * 2 + 3) & ~3
header = open('bits24.bmp', 'rb').read()
write('rgb555_plain.bmp', header, d[off: off + stride * h], h, 16, 0)

# rle8_delta.bmp: the 8-bit file run-length coded with moves. Pixels a move passes over show
# palette entry 0: in stored row 3 columns 9 to 12 and in stored row 4 columns 0 to 8 (the move
# from row 3 goes up one row); the others skip a pixel whose index is 0 anyway.
d, off, hs, w, h, bpp = parts('bits8.bmp')
palette = d[14 + hs: off]
stride = (w + 3) & ~3
rows = [list(d[off + y * stride: off + y * stride + w]) for y in range(h)]

def absolute(indexes):
    out = bytes([0, len(indexes)]) + bytes(indexes)
    return out + (b'\0' if len(indexes) % 2 else b'')

def move(dx, dy):
    return bytes([0, 2, dx, dy])

out = bytearray()
out += move(1, 0) + absolute(rows[0][1:]) + b'\0\0'
out += absolute(rows[1]) + b'\0\0'
out += absolute(rows[2][:12]) + b'\0\0'
out += absolute(rows[3][:9]) + move(0, 1) + absolute(rows[4][9:]) + b'\0\0'
out += absolute(rows[5][:3]) + move(1, 0) + absolute(rows[5][4:]) + b'\0\0'
out += move(1, 0) + absolute(rows[6][1:]) + b'\0\1'
write('rle8_delta.bmp', d, bytes(out), h, 8, 1, palette)
