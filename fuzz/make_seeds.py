#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.
Small inputs of every kind each target reads; run again after changing it."""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def save(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def bmp(width, height, bits, rows, compression=0, palette=b"", masks=b"", info=40, colors=0, top_down=False):
    if info == 12:
        header = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        header = struct.pack("<IiiHHIIiiII", info, width, -height if top_down else height, 1, bits,
                             compression, len(rows), 2835, 2835, colors, 0)
        header += (masks if info > 40 else b"").ljust(info - 40, b"\0") if info > 40 else b""
        if info == 40:
            header += masks
    offset = 14 + len(header) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset) + header + palette + rows


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def pal(n, entry=4):
    return b"".join(bytes([i * 16 % 256, 255 - i, i * 8 % 256] + [0] * (entry - 3)) for i in range(n))


W, H = 4, 3
save("fuzz_bmp", "24bit.bmp", bmp(W, H, 24, b"".join(padded(bytes(range(y * 12, y * 12 + 12))) for y in range(H))))
save("fuzz_bmp", "24bit-topdown.bmp", bmp(W, H, 24, b"".join(padded(bytes(12)) for _ in range(H)), top_down=True))
save("fuzz_bmp", "32bit.bmp", bmp(W, H, 32, bytes(range(48))))
save("fuzz_bmp", "16bit-565.bmp", bmp(W, H, 16, bytes(range(24)), 3, masks=struct.pack("<III", 0xF800, 0x07E0, 0x1F)))
save("fuzz_bmp", "16bit-555.bmp", bmp(W, H, 16, bytes(range(24))))
save("fuzz_bmp", "32bit-v5.bmp", bmp(W, H, 32, bytes(range(48)), 3, info=124,
                                    masks=struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000)))
save("fuzz_bmp", "8bit.bmp", bmp(W, H, 8, b"".join(padded(bytes([0, 1, 2, 3])) for _ in range(H)), palette=pal(4), colors=4))
save("fuzz_bmp", "4bit.bmp", bmp(W, H, 4, b"".join(padded(b"\x01\x23") for _ in range(H)), palette=pal(16)))
save("fuzz_bmp", "2bit.bmp", bmp(W, H, 2, b"".join(padded(b"\x1b") for _ in range(H)), palette=pal(4)))
save("fuzz_bmp", "1bit.bmp", bmp(W, H, 1, b"".join(padded(b"\xa0") for _ in range(H)), palette=pal(2)))
save("fuzz_bmp", "core-8bit.bmp", bmp(W, H, 8, b"".join(padded(bytes([0, 1, 2, 3])) for _ in range(H)), palette=pal(256, 3), info=12))
save("fuzz_bmp", "os2-24bit.bmp", bmp(W, H, 24, b"".join(padded(bytes(12)) for _ in range(H)), info=64))
save("fuzz_bmp", "rle8.bmp", bmp(W, H, 8, b"\x02\x01\x00\x03\x01\x02\x03\x00\x00\x00\x02\x01\x01\x00\x00\x00\x01",
                                 1, palette=pal(4), colors=4))
save("fuzz_bmp", "rle4.bmp", bmp(W, H, 4, b"\x04\x12\x00\x00\x00\x04\x12\x34\x00\x00\x00\x01", 2, palette=pal(16)))
# The three broken files the decoder must refuse.
save("fuzz_bmp", "masks-zero.bmp", bmp(1, 1, 16, b"\xff" * 4, 3, masks=bytes(12)))
save("fuzz_bmp", "masks-overlap.bmp", bmp(1, 1, 32, b"\xff" * 4, 3, masks=struct.pack("<III", 0xFFFF00, 0xFF00, 0xFF)))
save("fuzz_bmp", "palette-huge.bmp", bmp(1, 1, 8, bytes(4), palette=pal(2), colors=0x40000001))

ini = (b"[General]\r\nUnit=cm\r\nBallDiameter=6,5\r\n[Tools]\r\nLeft=10\r\nTop=-20\r\n",
       b"; comment\n[tools]\n  left = '5'  \n\n[General]\nUnit=\"mm\"\nBallDiameter=6.5\r",
       b"\xef\xbb\xbf[GENERAL]\nballdiameter=0x20\n[Tools]\nTop=$FF",
       b"")
for i, text in enumerate(ini):
    save("fuzz_settings", "ini%d" % i, bytes([i]) + struct.pack("<i", 1000 * i - 1) + text)

for i, text in enumerate((b"6,5", b"6.5", b"-1e200", b"#0.0000", b"#.##", b"  12 ", b"0,0001", b"1e-320")):
    save("fuzz_numbertext", "number%d" % i, bytes([i]) + struct.pack("<d", (i - 3) * 1234.5678) + text)

for i, text in enumerate((b"10,20 80,20 80,70", b"-5,3 2147483647,-2147483648 0,0",
                          b"1=6,5,2=7;3=12.5", b"area\0pic.bmp\0--polygon\0001,1 2,2 3,3\0--diameter\0005",
                          b"detect\0pic.bmp\0--save-chart\0002\0c.bmp\0--json")):
    save("fuzz_cli", "args%d" % i, text)


def picture(width, height, pixel):
    return bytes([width - 1, height - 1]) + bytes(v for y in range(height) for x in range(width) for v in pixel(x, y))


def disc(cx, cy, r):
    def pixel(x, y):
        v = 230 if math.hypot(x - cx, y - cy) <= r else 40 + (x * 7 + y * 13) % 30
        return (v // 2, v // 2, v)
    return pixel


save("fuzz_detection", "disc", picture(48, 40, disc(20.5, 18.5, 9)))
save("fuzz_detection", "two-discs", picture(64, 64, lambda x, y: max(disc(16, 16, 7)(x, y), disc(46, 44, 9)(x, y))))
save("fuzz_detection", "flat", picture(8, 8, lambda x, y: (100, 100, 100)))
save("fuzz_detection", "one-pixel", picture(1, 1, lambda x, y: (255, 255, 255)))
