# Rewrites the granule position of the first audio page of the second link to 1, then fixes the page's checksum.
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
def crc(page):
    poly = 0x04c11db7; c = 0
    for b in page:
        c ^= b << 24
        for _ in range(8):
            c = ((c << 1) ^ poly) if c & 0x80000000 else (c << 1)
            c &= 0xffffffff
    return c
pos = 0; links = 0; pages_in_link = 0; in_data = False
while pos < len(data):
    assert data[pos:pos+4] == b'OggS'
    flags = data[pos+5]; nseg = data[pos+26]
    size = 27 + nseg + sum(data[pos+27:pos+27+nseg])
    if flags & 2:
        links += 1; pages_in_link = 0
    pages_in_link += 1
    if links == 2 and pages_in_link == 3:
        data[pos+6:pos+14] = struct.pack('<q', 1)
        data[pos+22:pos+26] = b'\0\0\0\0'
        data[pos+22:pos+26] = struct.pack('<I', crc(data[pos:pos+size]))
        break
    pos += size
open(sys.argv[2], 'wb').write(data)
